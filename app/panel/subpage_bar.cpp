/*
 * Puts a back button and a title on one line above a hairline, and runs the same callback from
 * both. The title label stretches over the rest of the bar, so it tests each mouse event against
 * the width of its words and leaves the empty part alone.
 */
#include "app/panel/subpage_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/kit/hairline.h"
#include "app/kit/icon_button.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

// The page's title beside the back button: "‹ Dashboard" reads as one
// control, so a click on the word goes back too.
class BackTitle : public QLabel {
public:
    BackTitle(const QString& title, std::function<void()> back, QWidget* parent)
        : QLabel(title, parent), back_(std::move(back)) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        setCursor(onWords(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // An accepted press makes Qt send the release here too. Off the words it is ignored and passes
    // to the parent, so a click there never goes back.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(onWords(event->position())); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The position is tested again, so dragging off the words before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && onWords(event->position())) back_();
    }

private:
    // Over the title's letters, not the empty bar after them.
    bool onWords(QPointF at) const {
        // With words 70 wide in a label 300 wide, x = 70 counts and x = 71 does not.
        return rect().contains(at.toPoint()) && at.x() <= QFontMetricsF(font()).horizontalAdvance(text());
    }

    std::function<void()> back_;
};

}  // namespace

SubpageBar::SubpageBar(const QString& title, std::function<void()> back, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(40);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto* button = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back to the dashboard"), false, bar);
    // The button copies the callback, so it must be connected before the next line moves it away.
    QObject::connect(button, &IconButton::clicked, bar, [back] { back(); });
    auto* text = new BackTitle(title, std::move(back), bar);
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // change on hover.
    text->setMouseTracking(true);
    text->setTextFormat(Qt::PlainText);
    text->setFont(uiFont(12, QFont::DemiBold));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Palette::muted());
    text->setPalette(palette);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long title stays on the bar
    row->addWidget(button);
    row->addWidget(text, 1);
    column->addWidget(bar);
    column->addWidget(new Hairline(false, this));
}

}  // namespace quillaro::app
