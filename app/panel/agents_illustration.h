// AgentsIllustration: the Agents card's well, a wiring diagram of the four
// agents. A hub with the mascot's face sits in the middle, a chip per agent
// near each corner, and a wire from each chip to the hub: tinted and solid
// when the agent's hooks are connected, with a pulse running to the hub (twice
// as often while one of its chats works), faint and dashed otherwise.
// Hovering a chip lifts it, dims the others and shows the agent's name and
// state. Clicks pass through to the card. The wires redraw at most 16 times a
// second, and not at all while the faces are quiet and no chip is hovered.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>

#include "app/kit/animator.h"
#include "app/panel/agents_illustration_rules.h"
#include "app/panel/home_face_veil.h"
#include "app/panel/home_sources.h"
#include "app/panel/stable_face.h"

namespace quillaro::app {
class AppStore;

class AgentsIllustration : public QWidget {
public:
    AgentsIllustration(quillaro::app::AppStore& store, HomeSources sources, QWidget* parent = nullptr);

    void setAppeared(bool appeared);
    // The agent whose chip is under the pointer.
    std::optional<quillaro::app::Agent> hovered() const { return hovered_; }
    quillaro::app::Agent lastHovered() const { return lastHovered_; }
    // The hover label at `now`: the agent it names and how strongly it shows,
    // and while it cross-fades to another agent, the one it leaves.
    struct LabelLook {
        quillaro::app::Agent agent;
        double opacity;
        std::optional<quillaro::app::Agent> leaving;
        double leavingOpacity;
    };
    LabelLook labelAt(double now) const;
    QWidget& chip(quillaro::app::Agent agent) { return *chips_[static_cast<size_t>(agent)].view; }
    bool wiresMoving() const { return animator_.running(); }
    Animator& animator() { return animator_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Chip {
        QWidget* view = nullptr;
        StableFace* face = nullptr;
        FaceVeil* veil = nullptr;
        AgentsIllustrationRules::AgentFacts facts;
        AnimatedValue appear, focus, dim;
    };
    class ChipView;
    class Label;

    void readStore();
    void setHovered(std::optional<quillaro::app::Agent> agent);
    void updateMotion();
    void place();
    void paintChip(QPainter& painter, int index) const;
    double hubScale(double now) const;
    double chipScale(int index, double now) const;
    const QImage& restingWires(qreal ratio);
    bool reduceMotion() const { return sources_.reduceMotion(); }

    quillaro::app::AppStore& store_;
    HomeSources sources_;
    Animator animator_;
    std::array<Chip, 4> chips_;
    QWidget* hub_ = nullptr;
    StableFace* hubFace_ = nullptr;
    AnimatedValue hubAppear_;
    Label* label_ = nullptr;
    AnimatedValue labelOpacity_;
    AnimatedValue labelSwap_{1};  // 0 shows labelLeaving_, 1 lastHovered_
    std::optional<quillaro::app::Agent> labelLeaving_;
    bool appeared_ = false;
    struct WiresKey {
        QSize size;
        qreal ratio = 0;
        int hovered = -1;
        int connected = 0;  // one bit per agent
        bool operator==(const WiresKey&) const = default;
    };
    WiresKey wiresKey_;
    QImage wires_;
    std::optional<quillaro::app::Agent> hovered_;
    quillaro::app::Agent lastHovered_ = quillaro::app::Agent::claude;
};

}  // namespace quillaro::app
