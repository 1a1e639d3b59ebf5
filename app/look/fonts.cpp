#include "app/look/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

QFont sized(QFont font, double pixelSize, QFont::Weight weight) {
    // QFont keeps whole pixel sizes only; a point size in the screen's own
    // logical resolution comes out at the fractional pixel size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont uiFont(double pixelSize, QFont::Weight weight) { return sized(QGuiApplication::font(), pixelSize, weight); }

QFont monoFont(double pixelSize, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize, weight);
}
