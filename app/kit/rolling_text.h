// A line of text that counts: when it changes, the characters that differ
// roll (the old ones rise out and fade, the new ones rise in from below),
// the unchanged start stays and the unchanged end slides to its new place,
// as a counter's digits do. What to draw is a pure function of the progress.
#pragma once

#include <QFontMetricsF>
#include <QPointF>
#include <QString>

#include <vector>

#include "app/kit/animated_value.h"

class QPainter;

namespace quillaro::app {
class Animator;

class RollingText {
public:
    // One piece of the line: where it starts, how far it has risen (in line
    // heights, down positive) and how strongly it shows.
    struct Run {
        QString text;
        double x = 0;
        double rise = 0;
        double opacity = 1;
        bool operator==(const Run&) const = default;
    };
    // The old and new middle travel half a line.
    static constexpr double travel = 0.5;

    // The line part way (0 to 1) from `from` to `to`; without `rises` (reduce
    // motion) the changed characters only cross-fade.
    static std::vector<Run> runs(const QString& from, const QString& to, double progress,
                                 const QFontMetricsF& metrics, bool rises = true);

    explicit RollingText(QString text = {}) : from_(text), to_(std::move(text)) {}

    const QString& text() const { return to_; }
    // The text it rolls from (the text itself at rest).
    const QString& previous() const { return from_; }
    // Rolls to `text` (nothing when it is the text already shown).
    void roll(const QString& text, const Animation& animation, Animator& animator, bool rises = true);
    // Shows `text` at once.
    void set(const QString& text);

    double progress(double now) const;
    std::vector<Run> runsAt(double now, const QFontMetricsF& metrics) const {
        return runs(from_, to_, progress(now), metrics, rises_);
    }
    double width(double now, const QFontMetricsF& metrics) const;
    // Draws with the painter's font and pen, the baseline's start at `at`.
    void paint(QPainter& painter, QPointF at, double now) const;

private:
    QString from_, to_;
    AnimatedValue progress_{1};
    bool rises_ = true;
};

}  // namespace quillaro::app
