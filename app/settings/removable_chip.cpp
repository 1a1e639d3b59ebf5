#include "app/settings/removable_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/kit/fonts.h"
#include "app/kit/hover_tracker.h"
#include "app/kit/icon_set.h"
#include "app/kit/pressable_button.h"
#include "app/mascot/palette.h"
#include "app/settings/page_label.h"

namespace {

class ChipRemoveButton : public PressableButton {
public:
    explicit ChipRemoveButton(QWidget* parent) : PressableButton(0.8, 0, parent) {
        setToolTip("Remove");
        setFixedSize(12, 12);
    }

protected:
    void paintContent(QPainter& painter, double) override {
        IconSet::paint(painter, "xmark", QRectF(rect()), 8, Palette::muted(), QFont::Bold);
    }
};

}  // namespace

RemovableChip::RemovableChip(const QString& text, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), label_(pageLabel(text, uiFont(11, QFont::Medium), Palette::text())),
      remove_(new ChipRemoveButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(4);
    layout->addWidget(label_);
    layout->addWidget(remove_);
    remove_->hide();
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
    onHoverAlways(this, [this](bool inside) { setHovering(inside); });
}

QString RemovableChip::text() const { return label_->text(); }

QAbstractButton* RemovableChip::removeButton() const { return remove_; }

void RemovableChip::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    remove_->setVisible(hovering);
    updateGeometry();
}

void RemovableChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.06 * 255)));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}
