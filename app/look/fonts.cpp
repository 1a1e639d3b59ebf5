#include "app/look/fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>
#include <algorithm>
#include <cstdio>

#include "app/look/face_line_box.h"

namespace quillaro::app {

namespace {

const QString kInterface = QStringLiteral("Inter");

QString letters(char16_t first, char16_t last) {
    QString all;
    for (char16_t c = first; c <= last; ++c) all.append(QChar(c));
    return all;
}

// Inter has no Hebrew or Arabic, and the desktop's faces for them come in
// Regular and Bold only: the app carries these in each weight it draws, so a
// Medium title stays Medium in every script. Their lines are cut to Inter's, so
// a baseline never moves, and stretched below only as far as the script's
// letters reach (Arabic's dots): their own reach further both ways, for
// stacked marks, and a line takes the tallest box of the faces it draws with.
struct CarriedFamily {
    QString name;
    QString letters;
};
const CarriedFamily kCarried[] = {
    {QStringLiteral("Noto Sans Hebrew"), letters(u'\u05D0', u'\u05EA')},
    {QStringLiteral("Noto Sans Arabic"), letters(u'\u0620', u'\u064A')},
};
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

// The face with Inter's line box, stretched below as far as its letters reach.
std::optional<QByteArray> boxedFace(const QByteArray& file, const LineBox& interface) {
    const QRawFont own(file, 1000);
    const auto family = std::find_if(std::begin(kCarried), std::end(kCarried),
                                     [&](const CarriedFamily& carried) { return carried.name == own.familyName(); });
    if (family == std::end(kCarried)) return std::nullopt;
    const LineBox ink = inkOf(own, family->letters);
    return withLineBox(file, {interface.ascent, std::max(interface.descent, ink.descent)});
}

void addCarriedFaces() {
    const std::optional<LineBox> interface = lineBoxOf(QRawFont::fromFont(QFont(kInterface)));
    const QDir folder(kCarriedFaces);
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        const auto face =
            interface && file.open(QIODevice::ReadOnly) ? boxedFace(file.readAll(), *interface) : std::nullopt;
        if (!face || QFontDatabase::addApplicationFontFromData(*face) < 0)
            std::fprintf(stderr, "Quillaro: the face %s could not be loaded; some text shows at another weight\n",
                         name.toLocal8Bit().constData());
    }
}

// Inter first, then the carried faces, which the per-script fallback asks at
// the same weight; without Inter the desktop's font and its own fallbacks.
QStringList interfaceFamilies() {
    if (!installed(kInterface)) return {};
    addCarriedFaces();
    QStringList families{kInterface};
    for (const CarriedFamily& carried : kCarried) families.append(carried.name);
    return families;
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
