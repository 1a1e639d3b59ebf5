// BentoCard: one card of the home dashboard. A dark tile at the frame the
// dashboard gives it, with a well at the top that holds a live illustration
// over a dotted background, and below it the title, the "Open" badge and a
// subtitle of up to two lines. Hover brightens the border, deepens the shadow,
// lifts the card by 2 points and widens the badge into "Open"; a click shows
// the press for 0.1 s and then runs the action. The entrance fades it in and
// raises it by 12 points after its place in the stagger.
#pragma once

#include <QWidget>

#include <functional>

#include "app/kit/animator.h"
#include "app/kit/keyboard_navigation.h"
#include "app/kit/rolling_text.h"
#include "app/panel/home_sources.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class BentoCard : public QWidget, public KeyActivated {
public:
    static constexpr double headerHeight = 68;
    static constexpr double wellInset = 8;

    BentoCard(const QString& title, int order, HomeSources sources, QWidget* parent);

    // The card's frame in the dashboard; the well is resized to match.
    void setRect(const QRectF& rect);
    // A changed detail counts to the new one (the first setting shows at once).
    void setDetail(const QString& detail);
    const RollingText& detail() const { return detail_; }
    void setAppeared(bool appeared);
    // Takes the well's illustration as a child.
    void setWell(QWidget* well);
    // What a click does once the press has played, and the page it opens.
    void setAction(std::function<void()> action, const quillaro::app::Route& opens) {
        action_ = std::move(action);
        opens_ = opens;
    }

    QRectF wellRect() const;
    // The shadow, painted by the dashboard beneath the card.
    void paintShadow(QPainter& painter) const;
    bool hovering() const { return hover_.target() == 1; }
    bool pressed() const { return pressed_.target() == 1; }
    // The drawing's scale about the centre at `now`: 0.985 pressed, else 1.
    double scaleAt(double now) const;
    Animator& animator() { return animator_; }
    // Return or Space with the focus ring on the card: pressed as a click.
    void activate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void paintBadge(QPainter& painter, double now);
    void paintDetail(QPainter& painter, const QRectF& area, double now) const;

    QString title_;
    RollingText detail_;  // counts over 0.3 s when its number changes
    int order_;
    HomeSources sources_;
    QRectF rect_;
    QWidget* well_ = nullptr;
    std::function<void()> action_;
    quillaro::app::Route opens_;
    Animator animator_;
    AnimatedValue hover_, pressed_, appear_;
    AnimatedValue lit_;  // the badge's own hover look, with its springier motion
};

}  // namespace quillaro::app
