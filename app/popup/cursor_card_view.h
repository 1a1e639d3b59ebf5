// CursorCardView: what the popup's window shows, following the windows'
// card kind and opening intro. For the popup it is the spotlight canvas,
// whose own bar and mascot grow out of the pointer; for the panel it is the
// panel card inside an outline that grows from the intro's face into the
// whole card, with the face on top moving to the card's corner. Both views
// are kept between openings; each opening starts them afresh.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"
#include "app/popup/panel_shadow.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {
class CardSurface;
class OutlineCut;
class ScaledStage;
class IntroFace;

class CursorCardView : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::function<MascotMood()> mood = [] { return MascotMood::watching; };
        // The panel card reads the windows again.
        std::function<void()> panelChanged = [] {};
        // A new opening shows the panel card: it starts as a new card would.
        std::function<void()> panelOpened = [] {};
        const Clock* clock = nullptr;
        Mascot::Sources faces;
    };

    // Takes both views.
    CursorCardView(CursorWindows& windows, QWidget* spotlight, QWidget* panel, Setup setup, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where the panel card lies: within the margin its window keeps for its shadow.
    QRect cardRect() const;
    void placeCard();
    // The card's shadow shows (the panel card, grown, in a margin).
    bool shadowed() const;
    void showShadow();
    void sync();
    void placeSpotlight();
    void syncPanel(IntroPhase phase);
    void showContent(double opacity);
    void showGrowth();

    CursorWindows& windows_;
    Setup setup_;
    QWidget* spotlight_;
    ScaledStage* stage_;
    QWidget* panel_;
    CardSurface* surface_;
    OutlineCut* cut_;  // over the panel
    IntroFace* face_;
    Animator* animator_;
    AnimatedValue growth_;
    AnimatedValue surfaceShown_;  // the surface's opacity
    AnimatedValue contentShown_;  // the panel's opacity
    PanelShadow shadow_;
    QWidget* shadowLayer_;  // above the card, painting beneath it
    bool shadowShown_ = false;
    std::optional<IntroPhase> shownPhase_;
    int openToken_;
};

}  // namespace quillaro::app
