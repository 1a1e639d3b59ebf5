// ToastView: the capsule above the popup's bar with the latest notice: a
// green tick or an amber sign by the tone the notice carries (never guessed
// from its words), and the text cleaned of control characters and capped,
// since it may be an agent's tool's own error sentence.
#pragma once

#include <QWidget>

#include "app/popup/spot_theme.h"
#include "app/store/notice_board.h"

namespace quillaro::app {

class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxWidth = 414;

    explicit ToastView(const quillaro::app::NoticeBoard& notices, QWidget* parent = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    const QString& shownText() const { return text_; }
    // The text as wrapped into the capsule (at most two lines, the last cut with "…").
    const QStringList& lines() const { return lines_; }
    const QString& symbol() const { return symbol_; }
    QRectF capsule() const;
    // How much taller than a one-line toast it is: a second line.
    double extraHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const quillaro::app::NoticeBoard& notices_;
    quillaro::app::SpotTheme theme_;
    QString text_;
    QStringList lines_;
    QString symbol_;
    QColor symbolColor_;
    QSizeF textSize_;
};

}  // namespace quillaro::app
