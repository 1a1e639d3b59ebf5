#include "app/look/fonts.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

namespace quillaro::app {

namespace {

// What the font machinery really picks, not what was asked for: a family
// that is not installed falls back silently.
TEST(Fonts, TextInInterCommandsInDejaVuSansMonoAndPlainWidgetsInInterToo) {
    ASSERT_TRUE(interfaceFontInstalled());
    EXPECT_EQ(QFontInfo(uiFont(13)).family(), "Inter");
    EXPECT_EQ(QFontInfo(uiFont(11, QFont::DemiBold)).family(), "Inter");
    EXPECT_EQ(QFontInfo(monoFont(12)).family(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontInfo(monoFont(12)).fixedPitch());
    // A widget that names no font of its own (a menu, a tooltip, a label).
    QLabel plain(QStringLiteral("Open panel…"));
    EXPECT_EQ(QFontInfo(plain.font()).family(), "Inter");
    EXPECT_EQ(QFontInfo(plain.font()).pixelSize(), 13);
}

// The weight class a face declares in its OS/2 table: the face really drawn,
// where QRawFont::weight() would echo the weight that was asked for.
int declaredWeight(const QRawFont& face) {
    const QByteArray os2 = face.fontTable("OS/2");
    if (os2.size() < 6) return 0;
    return qFromBigEndian<quint16>(os2.constData() + 4);
}

struct ScriptTitle {
    const char* name;
    QString title;
    QString face;
};

// A title that mixes a script Inter lacks with digits and Latin, as an agent's
// chat title often does: each run must be drawn at the weight asked for, Latin
// in Inter and the script in the face carried for it.
TEST(Fonts, TitlesInHebrewAndArabicKeepTheirWeightBesideInter) {
    const ScriptTitle scripts[] = {
        {"Hebrew", QStringLiteral("Fix 404 בדיקות"), QStringLiteral("Noto Sans Hebrew")},
        {"Arabic", QStringLiteral("إصلاح 404 tests"), QStringLiteral("Noto Sans Arabic")},
    };
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        for (const ScriptTitle& script : scripts) {
            SCOPED_TRACE(testing::Message() << script.name << " at weight " << int(weight));
            QTextLayout layout(script.title, uiFont(13, weight));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QSet<QString> families;
            for (const QGlyphRun& run : layout.glyphRuns()) {
                const QRawFont face = run.rawFont();
                families.insert(face.familyName());
                EXPECT_EQ(declaredWeight(face), int(weight)) << face.familyName().toStdString();
            }
            EXPECT_EQ(families, (QSet<QString>{QStringLiteral("Inter"), script.face}));
        }
    }
}

}  // namespace

}  // namespace quillaro::app
