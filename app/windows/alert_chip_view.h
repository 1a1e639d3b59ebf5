// The content of the alert chip: up to three overlapping faces of the chats
// that need the user, a headline and a subline, the global shortcut's key
// caps, on a dark capsule whose border takes the urgency's colour (brighter
// under the pointer). A click asks the controller to open the chats. The
// window around it and its place beside the pointer belong to the shell.
#pragma once

#include <QStringList>

#include <functional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/kit/pressable_button.h"
#include "app/windows/chip_item.h"

class QGraphicsOpacityEffect;

namespace quillaro::app {
class Mascot;
class MotionGate;

class AlertChipView : public PressableButton {
public:
    static constexpr double kSettleDelay = 2.5;

    struct Sources {
        quillaro::app::Scheduler* scheduler = nullptr;  // settles the faces; the GUI thread's by default
        MotionGate* gate = nullptr;                     // reduce motion; the shared gate by default
        const quillaro::Clock* clock = nullptr;         // the animations' clock by default; the faces' too
    };

    explicit AlertChipView(QWidget* parent = nullptr);
    AlertChipView(Sources sources, QWidget* parent = nullptr);
    ~AlertChipView() override;

    // A change of the items' count moves the texts with Motion.land (a short
    // ease-out under reduce motion); the first items show at once.
    void setItems(const std::vector<quillaro::app::ChipItem>& items);
    // Where the headline and subline start at `now`.
    double textLeftAt(double now) const;
    // The global shortcut as key-cap texts.
    void setKeycaps(const QStringList& keycaps);
    // The window width that shows the whole headline beside these key caps,
    // up to 160 more than the usual width: key names such as "Ctrl" and
    // "Alt" take more room than the symbols the chip was drawn for. `ratio`
    // is the device pixels to a point of the screen the chip shows on.
    static double widthFor(const std::vector<quillaro::app::ChipItem>& items, const QStringList& keycaps,
                           double ratio = 1);
    const std::vector<quillaro::app::ChipItem>& items() const { return items_; }
    bool settled() const { return settled_; }
    const std::vector<Mascot*>& faces() const { return faces_; }

    // A click on the chip.
    std::function<void()> onOpen;
    // Every change of the pointer over the chip.
    std::function<void(bool)> onHover;

    QSize sizeHint() const override { return {320, 48}; }
    bool entering() const { return entrance_.moving(now()); }

protected:
    void paintContent(QPainter& painter, double hover) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFaces();
    void followEntrance();
    // The entrance's scale about the top-left corner and its sideways shift.
    double entranceScale() const;
    double entranceShift() const;
    QRectF capsule() const;

    quillaro::app::Scheduler& scheduler_;
    MotionGate& gate_;
    const quillaro::Clock* clock_;
    quillaro::app::Scheduler::Handle settleTask_ = 0;
    std::vector<quillaro::app::ChipItem> items_;
    QStringList keycaps_;
    std::vector<Mascot*> faces_;
    bool settled_ = false;
    bool entered_ = false;
    AnimatedValue hoverBorder_;
    AnimatedValue facesWidth_;  // the faces' room, moving with Motion.land as the items' count changes
    AnimatedValue entrance_{0};  // 0 before the chip first shows, 1 once in
    bool slides_ = true;         // off under reduce motion
    QGraphicsOpacityEffect* fade_ = nullptr;
};

}  // namespace quillaro::app
