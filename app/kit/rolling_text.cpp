/*
 * A text change is split into a shared start, a shared end and the differing middle, each placed
 * for a given progress. roll and set keep the old text, the new text and the animated progress;
 * paint turns them into runs and draws each at its own offset and opacity. At rest both texts are
 * equal and one plain run remains.
 */
#include "app/kit/rolling_text.h"

#include <QPainter>

#include <algorithm>

#include "app/kit/animator.h"

namespace quillaro::app {

std::vector<RollingText::Run> RollingText::runs(const QString& from, const QString& to, double progress,
                                                const QFontMetricsF& metrics, bool rises) {
    // From "19 s" to "20 s" the shared end is " s" and the middle goes from "19" to "20". At 0.5
    // both middles show at half strength, the old one a quarter line up and the new one a quarter
    // line down.
    const double t = std::clamp(progress, 0.0, 1.0);
    if (from == to || t >= 1) return {{to, 0, 0, 1}};
    qsizetype start = 0;
    const qsizetype shorter = std::min(from.size(), to.size());
    while (start < shorter && from[start] == to[start]) ++start;
    // Counting stops at what the shared start left over, so no character is used twice: "11" to
    // "111" has a start of two, an end of zero and a new middle "1".
    qsizetype end = 0;
    while (end < shorter - start && from[from.size() - 1 - end] == to[to.size() - 1 - end]) ++end;
    const QString head = to.left(start), tail = to.right(end);
    const QString was = from.mid(start, from.size() - start - end), now = to.mid(start, to.size() - start - end);
    const double x = metrics.horizontalAdvance(head);
    // The middle's width moves from old to new, and the end, placed after it, slides instead of
    // jumping.
    const double middle = metrics.horizontalAdvance(was) + t * (metrics.horizontalAdvance(now) - metrics.horizontalAdvance(was));
    std::vector<Run> out;
    if (!head.isEmpty()) out.push_back({head, 0, 0, 1});
    const double reach = rises ? travel : 0;
    if (!was.isEmpty()) out.push_back({was, x, -reach * t, 1 - t});
    if (!now.isEmpty()) out.push_back({now, x, reach * (1 - t), t});
    if (!tail.isEmpty()) out.push_back({tail, x + middle, 0, 1});
    return out;
}

void RollingText::roll(const QString& text, const Animation& animation, Animator& animator, bool rises) {
    if (text == to_) return;
    rises_ = rises;
    // A change during a roll starts from the text it was rolling to.
    from_ = to_;
    to_ = text;
    // Progress rests at 1, so it has to return to 0 before it can run to 1 again.
    animator.set(progress_, 0);
    animator.animate(progress_, 1, animation);
}

void RollingText::set(const QString& text) {
    from_ = to_ = text;
    progress_.set(1);
}

// Clamped so that an animation that overshoots cannot push widths or opacities past their ends.
double RollingText::progress(double now) const { return std::clamp(progress_.value(now), 0.0, 1.0); }

double RollingText::width(double now, const QFontMetricsF& metrics) const {
    const double t = progress(now);
    return metrics.horizontalAdvance(from_) + t * (metrics.horizontalAdvance(to_) - metrics.horizontalAdvance(from_));
}

void RollingText::paint(QPainter& painter, QPointF at, double now) const {
    const QFontMetricsF metrics(painter.font());
    const double base = painter.opacity();
    for (const Run& run : runsAt(now, metrics)) {
        if (run.opacity <= 0) continue;
        // Multiplied by the caller's opacity, so a line inside a faded drawing stays faded.
        painter.setOpacity(base * run.opacity);
        painter.drawText(at + QPointF(run.x, run.rise * metrics.height()), run.text);
    }
    painter.setOpacity(base);
}

}  // namespace quillaro::app
