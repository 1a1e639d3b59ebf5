// ReplyCard: under the bar while the selected chat waits for the user's
// reply: what the agent said last (two lines at most), "More ›" to open the
// whole chat, and the first four quick replies as numbered chips, two to a
// row; a chip (or Ctrl+1…4) sends its reply.
#pragma once

#include <QWidget>

#include <vector>

#include "app/popup/popup_button.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class ReplyCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardHeight = 127.8;

    ReplyCard(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    const std::vector<PopupButton*>& chips() const { return chips_; }
    PopupButton& moreButton() { return *more_; }
    // The card's own rectangle inside the widget (the rest is room for its shadow).
    QRectF card() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void layoutChips();

    quillaro::app::PopupModel& model_;
    const quillaro::Clock* clock_;
    quillaro::app::SpotTheme theme_;
    PopupButton* more_;
    std::vector<PopupButton*> chips_;
    QStringList replies_;
    QString header_;
    QString message_;
};

}  // namespace quillaro::app
