/*
 * Lays out a planned hook change: a title, a dark box of coloured lines, the two buttons and, when
 * the file changed, an amber note. The widget is filled once, in its constructor, from the preview
 * it is given. Nothing is written here: the buttons only run the two functions handed in.
 */
#include "app/settings/change_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/pill_button.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/page_label.h"
#include "app/settings/symbol_view.h"

namespace quillaro::app {

namespace {

// The dark box the entries are listed in.
class LinesBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.3 * 255)));
        p.drawPath(continuousRoundedRect(QRectF(rect()), 9));
    }
};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

ChangePreview::ChangePreview(const HookChangePreview& preview, std::function<void()> confirm,
                             std::function<void()> cancel, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title_ = pageLabel(preview.title, uiFont(11), Palette::muted(), true);
    layout->addWidget(title_);

    // Made without a parent: adding it to the layout makes it a child of this widget, which then
    // deletes it. The labels and buttons get their owners the same way, so the members only point
    // at them.
    auto* box = new LinesBox;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    boxLayout->setSpacing(3);
    // Labels are kept in the preview's order, which lineTexts relies on. With no lines the box is
    // still added, as bare margins.
    for (const auto& line : preview.lines) {
        auto* label = pageLabel(line.text, monoFont(10.5),
                                withAlpha(line.adds ? Palette::green() : Palette::red(), 0.9));
        lines_.append(label);
        boxLayout->addWidget(label);
    }
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Takes the spare width, so both buttons sit together at the end of their row.
    buttons->addStretch(1);
    cancel_ = new PillButton("Cancel", PillButton::Kind::secondary());
    confirm_ = preview.positive ? new PillButton("Connect", PillButton::Kind::primary())
                                : new PillButton("Disconnect", PillButton::Kind::tinted(Palette::red()));
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    // Under the buttons, so that they stay where the pointer is.
    if (!preview.changed.isEmpty()) {
        changed_ = preview.changed;
        layout->addWidget(symbolNote("exclamationmark.triangle.fill", changed_, 10.5, Palette::amber()));
    }
    // Neither function may be empty, as calling an empty std::function throws. Each is moved into
    // its connection and lives as long as that does.
    connect(cancel_, &QAbstractButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    connect(confirm_, &QAbstractButton::clicked, this, [confirm = std::move(confirm)] { confirm(); });
}

QStringList ChangePreview::lineTexts() const {
    QStringList texts;
    for (QLabel* line : lines_) texts << line->text();
    return texts;
}

}  // namespace quillaro::app
