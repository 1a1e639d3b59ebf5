// UsageMeter: a thin capsule that shows how much of an agent's quota is used,
// in green, amber or red, over a faint track. It grows in from a round dot
// when it first comes on screen, and its fill springs to each new figure.
// The rail's pills and the session detail paint it.
#pragma once

#include <QColor>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "app/kit/animator.h"
#include "core/records/usage_reader.h"

namespace quillaro::app {

// The used share (0…1) of a record; none when nothing can be said.
std::optional<double> usageFraction(const PlatformUsage& usage);
// Red from 0.85, amber from 0.6, else green (also without a fraction).
QColor usageColor(std::optional<double> fraction);

class UsageMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr double growDelay = 0.2;
    static inline const Animation growIn = Animation::spring(0.8, 0.72);
    static inline const Animation refill = Animation::spring(0.6, 0.72);

    // height: the bar's thickness, also the shortest fill.
    UsageMeter(double height, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setUsage(std::optional<PlatformUsage> usage);
    void setTrack(const QColor& track);

    // How much of the bar a fraction fills once grown in: never more than all.
    static double share(double fraction) { return std::clamp(fraction, 0.0, 1.0); }
    // The fill's width in a bar `width` wide and `height` high when it shows
    // `share` of the bar: a round dot at the least.
    static double fillWidth(double width, double height, double share);
    // The track and, with a fraction, the fill (in the fraction's colour,
    // `shown` of the bar long), into `box`.
    static void paint(QPainter& painter, const QRectF& box, std::optional<double> fraction, double shown,
                      const QColor& track);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double height_;
    std::optional<PlatformUsage> usage_;
    QColor track_;
    Animator animator_;
    AnimatedValue grown_;  // the grow-in: 0 at a dot, 1 at the figure
    AnimatedValue share_;  // the figure's share, springing to each new one
    bool grew_ = false;
};

}  // namespace quillaro::app
