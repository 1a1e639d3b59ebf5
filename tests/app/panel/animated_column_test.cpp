#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/panel/animated_column.h"
#include "app/panel/sessions_list.h"
#include "core/base/clock.h"

namespace quillaro::app {

namespace {

// A row 30 pixels high at any width.
class Row : public QWidget {
public:
    QSize sizeHint() const override { return {100, 30}; }
};

// A shown list of 40 rows under a view 200 pixels high, scrolled by some
// pixels, from which every row goes at once: only those on screen fade out
// from a picture of them; those scrolled out of view (as visible to Qt as
// those on screen) just go, and all of them are deleted.
TEST(AnimatedColumn, OnlyTheRowsOnScreenFadeOutAndEveryRowGoes) {
    struct Case {
        int scrolled;
        size_t fading;
    } cases[] = {{0, 7}, {315, 8}};  // rows 0-6; rows 10-17, the first and last in part
    for (const Case& c : cases) {
        quillaro::ManualClock clock;
        QScrollArea area;
        AnimatedColumn* column = makeScrollColumn(area, 0, {}, &clock);
        std::vector<AnimatedColumn::Item> items;
        std::vector<QPointer<QWidget>> rows;
        for (int i = 0; i < 40; ++i) {
            rows.push_back(new Row);
            items.push_back({QString::number(i), rows.back()});
        }
        column->setItems(items, std::nullopt);
        area.resize(200, 200);
        area.show();
        QApplication::processEvents();
        area.verticalScrollBar()->setValue(c.scrolled);
        ASSERT_TRUE(rows[39]->isVisible());

        column->setItems({}, AnimatedColumn::Change{Animation::easeOut(0.3)});
        EXPECT_EQ(column->leaving(clock.now() + 0.1), c.fading) << c.scrolled;
        for (const auto& row : rows) EXPECT_TRUE(row && row->isHidden());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& row : rows) EXPECT_TRUE(row.isNull());
    }
}

}  // namespace

}  // namespace quillaro::app
