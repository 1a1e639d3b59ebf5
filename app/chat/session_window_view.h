// SessionWindowView: the whole content of a chat's own floating window: the
// chat's page in its standalone form (Close, no Back) on a rounded dark card
// with a 12 px margin for its shadow, 444 × 644 in all. The card's top bar
// drags the window. The shell's session-window frame makes the window
// (frameless, translucent, floating) and sets this as its only child; it
// closes the window when onClose is called.
#pragma once

#include <QWidget>

#include "app/chat/session_detail.h"

class SessionWindowView : public QWidget {
public:
    static constexpr QSize windowSize{444, 644};
    static constexpr int margin = 12;
    static constexpr double radius = 22;

    SessionWindowView(quillaro::app::ChatServices services, const quillaro::UUID& id, QWidget* parent = nullptr);

    SessionDetail* detail() const { return detail_; }
    std::function<void()>& onClose() { return detail_->onClose; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SessionDetail* detail_;
};
