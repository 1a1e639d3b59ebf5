#include "app/look/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>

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

}  // namespace

}  // namespace quillaro::app
