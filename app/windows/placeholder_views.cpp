/*
 * Builds widgets whose label is made by a text function, called once at construction and again
 * whenever CursorWindows reports a change, so that the state stays with the windows. The card and
 * the session view differ in the function they pass in. The arrow is separate, painted from a
 * fixed outline.
 */
#include "app/windows/placeholder_views.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/window_dragger.h"
#include "app/look/continuous_corners.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app::PlaceholderViews {

namespace {

QString routeName(const Route& route) {
    switch (route.page) {
        case Route::Page::home: return QStringLiteral("home");
        case Route::Page::sessions: return QStringLiteral("chats");
        case Route::Page::session: return QStringLiteral("chat");
        case Route::Page::agents: return QStringLiteral("agents");
        case Route::Page::settings: return QStringLiteral("settings");
    }
    // Reached when the page holds a value outside the cases; the card's title then ends after its
    // dot.
    return {};
}

// A rounded card with a line of text that follows the windows' state.
class TextCard : public QWidget {
public:
    TextCard(CursorWindows& windows, std::function<QString()> text) : text_(std::move(text)) {
        label_ = new QLabel(this);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        // With the card as context, Qt drops the connection when the card is destroyed, so the
        // lambda cannot run on a dead card.
        QObject::connect(&windows, &CursorWindows::changed, this, [this] { label_->setText(text_()); });
        label_->setText(text_());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.setBrush(palette().color(QPalette::Window));
        // Half a pixel in on each side keeps the outline inside the widget: at width 100 the path
        // runs from 0.5 to 99.5 and its stroke covers 0 to 100.
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14));
    }

private:
    std::function<QString()> text_;
    QLabel* label_;
};

class CardView : public TextCard {
public:
    explicit CardView(CursorWindows& windows)
        : TextCard(windows, [&windows] {
              QString text = windows.cardKind() == CardKind::spotlight ? QStringLiteral("Quillaro")
                                                                       : QStringLiteral("Quillaro · ") + routeName(windows.route());
              if (const auto& notice = windows.notices().current()) text += QStringLiteral("\n") + notice->text;
              return text;
          }) {
        // Dragging the card moves the window and so pins it.
        new WindowDragger(this, [&windows] { windows.armDrag(); });
    }
};

}  // namespace

QWidget* card(CursorWindows& windows) { return new CardView(windows); }

QWidget* session(CursorWindows& windows, const UUID& chat) {
    // The id is copied because the function outlives this call; the windows are held by reference
    // and must be alive whenever the text is made.
    return new TextCard(windows, [&windows, chat] {
        auto record = windows.notices().receipt(chat);
        return QStringLiteral("Quillaro session") + (record ? QStringLiteral("\n") + *record : QString());
    });
}

QImage arrowCursor(qreal ratio) {
    QImage image(QSize(int(std::ceil(16 * ratio)), int(std::ceil(24 * ratio))), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the path keeps its 16 by 24 space at any ratio: at 1.5
    // the image has 24 by 36 pixels.
    image.setDevicePixelRatio(ratio);
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 19);
    arrow.lineTo(6, 14);
    arrow.lineTo(10, 22);
    arrow.lineTo(13, 21);
    arrow.lineTo(9, 13);
    arrow.lineTo(15, 13);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return image;
}

}  // namespace quillaro::app::PlaceholderViews
