// The main of every application test program: one QApplication for the whole
// run. Programs of a folder named "x11" run against the real X server that
// scripts/test.sh starts; every other one renders offscreen. All of them, and
// the programs they start, see only the faces of the tests' own font
// configuration (Inter for text, DejaVu Sans Mono for commands, DejaVu as the
// default faces) and no desktop settings, so pictures are the same on every
// machine, whatever else it has installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFontDatabase>
#include <cstdio>

#include "app/look/fonts.h"
#include "app/look/menu_look.h"

using namespace quillaro::app;

int main(int argc, char** argv) {
    // QV_TEST_FONTS names another configuration of that folder.
    const char* fonts = ::getenv("QV_TEST_FONTS");
    ::setenv("FONTCONFIG_PATH", QV_TEST_FONTS_DIR, 1);
    ::setenv("FONTCONFIG_FILE", fonts && *fonts ? fonts : "faces.conf", 1);
#ifndef QV_TEST_X11
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#else
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
    ::unsetenv("QT_SCALE_FACTOR");
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    if (!interfaceFontInstalled() || !QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"))) {
        std::fprintf(stderr, "the tests need the fonts Inter and DejaVu Sans Mono: scripts/deps.sh test\n");
        return 1;
    }
    useInterfaceFont();
    useMenuAndTooltipLook();
    return RUN_ALL_TESTS();
}
