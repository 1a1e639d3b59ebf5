#include "app/chat/copy_chip.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/icon_set.h"
#include "app/mascot/palette.h"

namespace {
QFont chipFont() { return uiFont(9.5, QFont::Medium); }
}  // namespace

CopyChip::CopyChip(QString text, QWidget* parent, QString title)
    : QAbstractButton(parent), copyText_(std::move(text)), title_(std::move(title)) {
    setText(title_);
    setAccessibleName(title_);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(copyText_);
        setCopied(true);
        if (onCopied) onCopied();
        QTimer::singleShot(copiedMs, this, [this] { setCopied(false); });
    });
}

void CopyChip::setCopied(bool copied) {
    copied_ = copied;
    setText(copied ? QStringLiteral("Copied") : title_);
    updateGeometry();
    update();
}

QSize CopyChip::sizeHint() const {
    return {int(std::ceil(IconSet::side(9) + 4 + QFontMetricsF(chipFont()).horizontalAdvance(text()) + 12)), 18};
}

void CopyChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = copied_ ? Palette::green() : Palette::muted();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, underMouse() ? 20 : 10));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const double side = IconSet::side(9);
    IconSet::paint(p, copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                   QRectF(6, (height() - side) / 2, side, side), 9, ink);
    p.setFont(chipFont());
    p.setPen(ink);
    p.drawText(QRectF(6 + side + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
