// RequestCard: under the bar while the user's text stands over a permission
// request (the field keeps the text, the request waits): who asks, what it
// asks, and how to answer from here, so what is asked stays in sight.
#pragma once

#include <QWidget>

#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class RequestCard : public QWidget {
    Q_OBJECT
public:
    explicit RequestCard(quillaro::app::PopupModel& model, QWidget* parent = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    // The card's own rectangle inside the widget (the rest is room for its shadow).
    QRectF card() const;
    // What it says: who asks, the question line by line, how to answer.
    const QString& header() const { return header_; }
    const QStringList& lines() const { return lines_; }
    static QString answerHint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    double cardHeight() const;

    quillaro::app::PopupModel& model_;
    quillaro::app::SpotTheme theme_;
    QString header_;
    QStringList lines_;  // as painted: a command's words isolated
    QFont font_;
    bool risky_ = false;
};

}  // namespace quillaro::app
