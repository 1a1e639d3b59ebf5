// RingView: paints the ring of entries for the selection position, reveal,
// hover and selection bump the popup hands it: the track, the dots between
// entries, and each entry's face (its mascot, desaturated away from the
// selection, with its glow, status dot and count badge) and name card. The
// popup's canvas animates the numbers and does the hit testing; this view
// only draws. The faces keep moving while any is shown (not under reduce
// motion).
#pragma once

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"
#include "app/popup/dial_entry.h"
#include "app/popup/spot_theme.h"

class RingView : public QWidget {
    Q_OBJECT
public:
    explicit RingView(Mascot::Sources sources = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {891, 409}; }

    void setEntries(std::vector<quillaro::app::DialEntry> entries);
    void setPos(double pos);
    void setReveal(double reveal);
    void setHover(std::optional<int> hover);
    void setPop(double pop);
    void setScheme(quillaro::app::ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFace(QPainter& painter, const quillaro::app::DialEntry& entry, int index, double now);
    void paintCard(QPainter& painter, const quillaro::app::DialEntry& entry, int index);
    void updateMotion();

    Mascot::Sources sources_;
    MascotArt::Layout layout_;
    Animator animator_;
    std::vector<quillaro::app::DialEntry> entries_;
    std::map<QString, MascotTimeline> timelines_;  // by entry id, so a face keeps its motion
    double pos_ = 0;
    double reveal_ = 0;
    std::optional<int> hover_;
    double pop_ = 0;
    quillaro::app::SpotTheme theme_;
};
