#include "app/look/menu_look.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include "app/look/palette.h"

namespace quillaro::app {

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
    QApplication::setPalette(dark, "QMenu");
}

}  // namespace quillaro::app
