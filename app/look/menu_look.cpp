/*
 * Gives Qt's menus and tooltips a dark palette, and separately gives a single menu its own check
 * boxes through a proxy style. The palette is a copy of the application's as it stands at the
 * call, with the listed roles replaced, so a later change to the application's palette does not
 * reach it. The style takes its ink from the option's palette, so the boxes follow the text colour
 * in force there.
 */
#include "app/look/menu_look.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

#include "app/look/palette.h"

namespace quillaro::app {

namespace {

class ChecksOnTheDark : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Anything but a menu's check box goes on to the base style unchanged, check boxes on
        // other widgets included.
        if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu*>(widget))
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const QColor ink = option->palette.color(QPalette::Text);
        const double side = std::min(option->rect.width(), option->rect.height()) - 2;
        // QRect::center() rounds down to whole pixels, and the added half puts the one-pixel ring
        // on pixel centres: a 16 by 16 rect at 0 has centre 7 and side 14, so the box runs from
        // 0.5 to 14.5.
        const QRectF box(QPointF(option->rect.center()) - QPointF(side, side) / 2 + QPointF(0.5, 0.5), QSizeF(side, side));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor ring = ink;
        ring.setAlphaF(0.45f);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, 3, 3);
        if (option->state & State_On) {
            QPainterPath tick;
            // The tick's points are fractions of the side, so it scales with the box.
            tick.moveTo(box.left() + side * 0.25, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.70);
            tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
            painter->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(tick);
        }
        painter->restore();
    }
};

}  // namespace

void drawChecksOnTheDark(QMenu& menu) {
    auto* style = new ChecksOnTheDark;
    // QWidget::setStyle takes no ownership, so the menu is made the parent and deletes the style
    // with itself.
    style->setParent(&menu);
    menu.setStyle(style);
}

void useMenuAndTooltipLook() {
    QPalette dark = QApplication::palette();
    const QColor surface = Palette::surface(), ink = Palette::text();
    QColor dimmed = ink;
    dimmed.setAlphaF(float(Palette::disabledOpacity));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? dimmed : ink;
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase})
            dark.setColor(group, role, surface);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            dark.setColor(group, role, text);
        dark.setColor(group, QPalette::Highlight, QColor(255, 255, 255, 30));
        dark.setColor(group, QPalette::HighlightedText, ink);
        // The style draws frames and separators from these.
        // A disabled item's words are etched in Light, a pixel off: on the dark menu
        // that reads as the words twice (the tray menu's version line), so none there.
        dark.setColor(group, QPalette::Light, group == QPalette::Disabled ? QColor(Qt::transparent)
                                                                          : QColor(255, 255, 255, 40));
        dark.setColor(group, QPalette::Mid, QColor(255, 255, 255, 30));
        dark.setColor(group, QPalette::Dark, QColor(0, 0, 0, 160));
    }
    QToolTip::setPalette(dark);
    // The class name limits this palette to QMenu and its subclasses; tooltips get theirs through
    // QToolTip on the line before.
    QApplication::setPalette(dark, "QMenu");
}

}  // namespace quillaro::app
