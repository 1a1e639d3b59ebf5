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
    bool lettersFitInter;  // no letter reaches below Inter's line
};

QTextLine layOutOneLine(QTextLayout& layout) {
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

// A title that mixes a script Inter lacks with digits and Latin, as an agent's
// chat title often does: each run is drawn at the weight asked for, Latin in
// Inter and the script in the face carried for it. Its baseline sits where a
// Latin title's does (a label of fixed height would cut it off otherwise), and
// its line holds its letters: Arabic's reach further below than Inter's.
TEST(Fonts, TitlesInHebrewAndArabicKeepTheirWeightAndBaselineBesideInter) {
    const ScriptTitle scripts[] = {
        {"Hebrew", QStringLiteral("Fix 404 בדיקות"), QStringLiteral("Noto Sans Hebrew"), true},
        // A hamza below, a hah's bowl.
        {"Arabic", QStringLiteral("إصلاح 404 tests"), QStringLiteral("Noto Sans Arabic"), false},
    };
    for (const double size : {10.0, 11.5, 13.0})
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold})
            for (const ScriptTitle& script : scripts) {
                SCOPED_TRACE(testing::Message() << script.name << " at " << size << " px, weight " << int(weight));
                const QFont font = uiFont(size, weight);
                QTextLayout mixed(script.title, font), latin(QStringLiteral("Fix 404 tests"), font);
                const QTextLine mixedLine = layOutOneLine(mixed), latinLine = layOutOneLine(latin);
                QSet<QString> families;
                for (const QGlyphRun& run : mixed.glyphRuns()) {
                    const QRawFont face = run.rawFont();
                    families.insert(face.familyName());
                    EXPECT_EQ(declaredWeight(face), int(weight)) << face.familyName().toStdString();
                    EXPECT_GE(run.boundingRect().top(), mixedLine.y()) << face.familyName().toStdString();
                    EXPECT_LE(run.boundingRect().bottom(), mixedLine.y() + mixedLine.height())
                        << face.familyName().toStdString();
                }
                EXPECT_EQ(families, (QSet<QString>{QStringLiteral("Inter"), script.face}));
                EXPECT_EQ(mixedLine.ascent(), latinLine.ascent());
                if (script.lettersFitInter) {
                    EXPECT_EQ(mixedLine.descent(), latinLine.descent());
                }
            }
}

}  // namespace

}  // namespace quillaro::app
