#include "app_support/golden.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include <functional>

#include "app/kit/pill_button.h"
#include "app/kit/qv_switch.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "core/base/clock.h"

namespace quillaro::app {
namespace {

// A settings row on the dark surface: a name, a switch and a pill, with room
// around them as a page has.
class Row : public QWidget {
public:
    Row(bool on, const quillaro::Clock* clock) {
        resize(420, 120);
        auto* name = new QLabel(QStringLiteral("Antigravity"), this);
        name->setFont(uiFont(12.5, QFont::Medium));
        name->setStyleSheet(QStringLiteral("color: white"));
        name->move(20, 20);
        name->adjustSize();
        toggle = new QVSwitch(on, this, clock);
        toggle->setGeometry(370, 22, 28, 16);
        pill = new PillButton(QStringLiteral("Connect"), PillButton::Kind::primary(), std::nullopt, this, clock);
        pill->setGeometry(QRect(QPoint(300, 70), pill->sizeHint()));
    }

    QVSwitch* toggle;
    PillButton* pill;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

// The row painted `offset` logical pixels further right and down.
QImage paintedAt(Row& row, qreal ratio, QPointF offset = {}) {
    QImage image(row.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Palette::surface());
    QPainter painter(&image);
    painter.translate(offset);
    row.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The next row's hairline drawn over the pill's lower edge, and the next
// row's surface below it, as a row too short for its content is drawn.
QImage cutByHairline(Row& row, qreal ratio) {
    QImage image = paintedAt(row, ratio);
    QPainter painter(&image);
    const QRect pill = row.pill->geometry();
    const qreal cut = pill.bottom() + 1 - 2;
    painter.fillRect(QRectF(0, cut, row.width(), row.height() - cut), Palette::surface());
    painter.fillRect(QRectF(52, cut, row.width() - 52, 1), QColor(255, 255, 255, 26));
    return image;
}

TEST(GoldenComparison, ASwitchInAnotherStateOrACutPillFailsWhileEdgesDrawnAPixelOverPass) {
    ManualClock clock(10);
    Row off(false, &clock), on(true, &clock);
    struct Case {
        const char* name;
        std::function<QImage(qreal ratio)> changed;
        bool passes;
    };
    const Case cases[] = {
        {"the same picture", [&](qreal r) { return paintedAt(off, r); }, true},
        {"the switch drawn on", [&](qreal r) { return paintedAt(on, r); }, false},
        {"the pill cut flat by the next row's hairline", [&](qreal r) { return cutByHairline(off, r); }, false},
        {"every edge one device pixel over", [&](qreal r) { return paintedAt(off, r, QPointF(1, 1) / r); }, true},
        {"every edge half a device pixel over", [&](qreal r) { return paintedAt(off, r, QPointF(0.5, 0.5) / r); },
         true},
    };
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage golden = paintedAt(off, ratio);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at ratio " << ratio);
            const auto result = looksAlike(c.changed(ratio), golden, {});
            EXPECT_EQ(bool(result), c.passes) << result.message();
        }
    }
}

}  // namespace
}  // namespace quillaro::app
