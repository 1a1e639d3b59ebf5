// The block a page shows when it has nothing to show: a symbol, a title and
// a centred detail that wraps. The panel's lists and the chat's page use it.
#pragma once

#include <QWidget>

#include "app/kit/empty_state_text.h"

class QLabel;

namespace quillaro::app {

class EmptyState : public QWidget {
public:
    explicit EmptyState(const quillaro::app::EmptyStateText& text, QWidget* parent = nullptr);

    void setText(const quillaro::app::EmptyStateText& text);
    const quillaro::app::EmptyStateText& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quillaro::app::EmptyStateText text_;
    QLabel* title_;
    QLabel* detail_;
};

}  // namespace quillaro::app
