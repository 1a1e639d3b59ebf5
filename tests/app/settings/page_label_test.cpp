#include "app/settings/page_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app_support/drawn_texts.h"

namespace quillaro::app {
namespace {

// A wrapping label of the pages breaks its lines between words, never inside
// a path, at whatever width it is given: set at its making or later.
TEST(PageLabel, WrapsAroundPathsNeverInsideThem) {
    struct Case {
        QString text, path;
    };
    const Case cases[] = {
        {"Adds 9 hooks and the status line to ~/.claude/settings.json", "~/.claude/settings.json"},
        {"Launch at login starts an installed Quillaro, and this one runs from /home/someone/src/quillaro-main/build/bin. "
         "Run make install PREFIX=~/.local in Quillaro's source folder, then start the installed one.",
         "/home/someone/src/quillaro-main/build/bin."},
    };
    for (const Case& c : cases)
        for (bool later : {false, true})
            for (int width = 240; width <= 480; width += 4) {
                std::unique_ptr<QLabel> label(pageLabel(later ? QString() : c.text, uiFont(11), Palette::muted(), true));
                if (later) setPageText(label.get(), c.text);
                label->resize(width, label->heightForWidth(width));
                // The lines as drawn: the runs on each baseline, joined.
                std::map<double, QString> lines;
                for (const DrawnText& run : drawnTexts(*label, 1)) lines[run.baseline] += run.text;
                const bool whole = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
                    return QString(line.second).remove(QChar(0x2060)).contains(c.path);
                });
                EXPECT_TRUE(whole) << c.path.toStdString() << " broken at " << width << (later ? ", set later" : "");
            }
}

}  // namespace
}  // namespace quillaro::app
