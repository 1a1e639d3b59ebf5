#include "app/look/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace quillaro::app {

namespace {

const QString kInterface = QStringLiteral("Inter");
const QString kMonospaced = QStringLiteral("DejaVu Sans Mono");

QFont sized(QFont font, double pixelSize, QFont::Weight weight) {
    // QFont keeps whole pixel sizes only; a point size in the screen's own
    // logical resolution comes out at the fractional pixel size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

bool installed(const QString& family) { return QFontDatabase::hasFamily(family); }

// The families are looked up once: fonts installed while the program runs wait
// for its next start.
QFont interfaceBase() {
    static const bool inter = installed(kInterface);
    QFont font = QGuiApplication::font();
    if (inter) font.setFamilies({kInterface});
    return font;
}

QFont monospacedBase() {
    static const bool dejaVu = installed(kMonospaced);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (dejaVu) font.setFamilies({kMonospaced});
    return font;
}

}  // namespace

QFont uiFont(double pixelSize, QFont::Weight weight) { return sized(interfaceBase(), pixelSize, weight); }

QFont monoFont(double pixelSize, QFont::Weight weight) { return sized(monospacedBase(), pixelSize, weight); }

bool interfaceFontInstalled() { return installed(kInterface); }

void useInterfaceFont() {
    QFont font = interfaceBase();
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

}  // namespace quillaro::app
