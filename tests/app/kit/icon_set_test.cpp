/*
 * Checks that the icon set knows the symbol names in the table and draws them at a sensible size
 * and place. One table feeds both the geometry checks and the sheet, so a new name is covered by
 * adding it there, after which the sheet's golden has to be made again.
 */
#include "app/kit/icon_set.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "app_support/golden.h"

namespace quillaro::app {

namespace {

// Every symbol name the application's views ask for.
const char* const kUsedNames[] = {
    "arrow.down.right.and.arrow.up.left",
    "arrow.up",
    "arrow.up.forward.app",
    "arrow.up.left.and.arrow.down.right",
    "arrow.up.right",
    "arrowshape.turn.up.left",
    "bubble.left.and.text.bubble.right",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal",
    "checkmark.shield",
    "chevron.left",
    "chevron.right",
    "circle.dashed",
    "circle.dotted",
    "clock",
    "command",
    "doc.on.clipboard",
    "doc.on.doc",
    "doc.text",
    "ellipsis",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "folder",
    "hand.raised",
    "hand.raised.fill",
    "info.circle",
    "info.circle.fill",
    "link",
    "lock.shield",
    "magnifyingglass",
    "minus",
    "moon.zzz",
    "moon.zzz.fill",
    "network",
    "paperclip",
    "pause.circle.fill",
    "pencil",
    "person.crop.circle.badge.exclamationmark",
    "pin",
    "pin.fill",
    "plus",
    "plus.circle",
    "point.3.connected.trianglepath.dotted",
    "power",
    "questionmark.bubble.fill",
    "questionmark.circle",
    "rectangle.on.rectangle",
    "sparkles",
    "speaker.slash.fill",
    "speaker.wave.2.fill",
    "square.and.arrow.down",
    "square.grid.2x2",
    "stop.fill",
    "terminal",
    "text.bubble",
    "tray",
    "trash",
    "wrench.and.screwdriver",
    "xmark",
    "xmark.circle",
    "xmark.circle.fill",
    "xmark.shield",
};

TEST(IconSet, DrawsEveryNameTheViewsUseInsideItsSquare) {
    for (const char* name : kUsedNames) {
        // Stops at a missing name, since the checks below would say nothing useful about an empty
        // path.
        ASSERT_TRUE(IconSet::contains(name)) << name;
        const QPainterPath path = IconSet::path(name, 20, QFont::DemiBold);
        const QRectF bounds = path.boundingRect();
        EXPECT_FALSE(path.isEmpty()) << name;
        // Catches a symbol that has a path but collapses to a speck or a line.
        EXPECT_GT(bounds.width() * bounds.height(), 20.0) << name;
        // The path is centred on the origin, so the square reaches half a side each way. A symbol
        // drawn beyond it could be clipped or touch its neighbours.
        const double half = IconSet::side(20) / 2;
        EXPECT_TRUE(QRectF(-half, -half, 2 * half, 2 * half).contains(bounds)) << name;
    }
    EXPECT_FALSE(IconSet::contains("no.such.symbol"));
    // An unknown name gives an empty path, so a caller has to ask contains() to notice it.
    EXPECT_TRUE(IconSet::path("no.such.symbol", 20).isEmpty());
}

TEST(IconSet, ARoundSymbolIsTheFontSizeAcross) {
    EXPECT_NEAR(IconSet::path("circle.dotted", 10).boundingRect().width(), 10, 1.0);
    EXPECT_NEAR(IconSet::path("xmark.circle.fill", 11).boundingRect().width(), 11.2, 0.3);
}

// All the symbols on one sheet, to be looked at.
class IconSheet : public QWidget {
public:
    // Rounds the row count up: 65 names in 8 columns give (65 + 7) / 8 = 9 rows, so the sheet is
    // 224 by 252.
    IconSheet() { resize(kColumns * kCell, (int(std::size(kUsedNames)) + kColumns - 1) / kColumns * kCell); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(18, 21, 20));
        int i = 0;
        for (const char* name : kUsedNames) {
            // Cells fill from left to right and then down: i = 10 lands in column 2 of row 1, at
            // (56, 28). A name inserted in the middle therefore moves the symbols after it.
            const QRectF cell((i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell);
            IconSet::paint(p, name, cell, 16, QColor(242, 240, 230), QFont::DemiBold);
            ++i;
        }
    }
    static constexpr int kColumns = 8;
    static constexpr int kCell = 28;
};

TEST(IconSet, SheetOfAllSymbols) {
    IconSheet sheet;
    EXPECT_TRUE(matchesGoldens(sheet, "kit", "icon_sheet"));
}

}  // namespace

}  // namespace quillaro::app
