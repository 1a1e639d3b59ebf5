// HandoffStatusRow: what the bar shows in place of its field while a
// hand-off runs: a title that says what is happening (each new title rises
// in as the old one rises away), the agent and chat below it, and at the
// right three progress dots with a spinner, the "esc" hint once ready, or a
// green check once copied. The leading square is left clear for the bar's
// mascot. It is as large as the bar and takes no clicks.
#pragma once

#include <QWidget>

#include "app/kit/animator.h"
#include "app/popup/handoff_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class HandoffStatusRow : public QWidget {
    Q_OBJECT
public:
    HandoffStatusRow(const HandoffModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);

    void setScheme(ColorScheme scheme);
    // Reads the model again; call on each of its changes. Once the hand-off
    // ends the row keeps its last look, for the bar to fade it out.
    void refresh();

    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // Whether the spinner turns (only while gathering).
    bool spinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTitles(QPainter& painter, double now);
    void paintIndicator(QPainter& painter, double now);
    double indicatorWidth() const;
    QColor tint() const;

    const HandoffModel& model_;
    SpotTheme theme_;
    Animator animator_;
    // What the row shows: kept once the hand-off ends, while the row fades.
    HandoffModel::Phase phase_ = HandoffModel::Phase::off;
    int stageShown_ = 0;
    std::optional<QColor> tint_;
    QString title_;
    QString leaving_;        // the title on its way out
    QString subtitle_;
    AnimatedValue change_{1};  // 0 when a title changes, 1 once the new one is in
    AnimatedValue stage_;      // the enlarged dot's place
    AnimatedValue check_;      // the copied check's presence
};

}  // namespace quillaro::app
