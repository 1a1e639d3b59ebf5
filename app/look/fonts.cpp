#include "app/look/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

namespace quillaro::app {

namespace {

const QString kInterface = QStringLiteral("Inter");
// Inter has no Hebrew or Arabic, and the desktop's faces for them come in
// Regular and Bold only: the app carries these in each weight it draws, so a
// Medium title stays Medium in every script.
const QStringList kCarriedFamilies = {QStringLiteral("Noto Sans Hebrew"), QStringLiteral("Noto Sans Arabic")};
const QString kCarriedFaces = QStringLiteral(":/fonts");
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

void addCarriedFaces() {
    const QDir folder(kCarriedFaces);
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        if (QFontDatabase::addApplicationFont(folder.filePath(name)) < 0)
            std::fprintf(stderr, "Quillaro: the face %s could not be loaded; some text shows at another weight\n",
                         name.toLocal8Bit().constData());
    }
}

// Inter first, then the carried faces, which the per-script fallback asks at
// the same weight; without Inter the desktop's font and its own fallbacks.
QStringList interfaceFamilies() {
    if (!installed(kInterface)) return {};
    addCarriedFaces();
    return QStringList{kInterface} + kCarriedFamilies;
}

// The families are looked up, and the carried faces added, once: fonts
// installed while the program runs wait for its next start.
QFont interfaceBase() {
    static const QStringList families = interfaceFamilies();
    QFont font = QGuiApplication::font();
    if (!families.isEmpty()) font.setFamilies(families);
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
