// ShortcutBeat: the shortcut step — the global shortcut as key caps (or the
// recording pill), one status line, "Change shortcut" and "Continue". What
// the recorder shows comes from the application through ShortcutState.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/animator.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

struct ShortcutState {
    std::vector<std::string> keycaps;
    bool recording = false;
    std::optional<QString> error, notice;
};

struct ShortcutSource {
    std::function<ShortcutState()> state;
    // Starts recording, or cancels it; none when the app cannot record.
    std::function<void()> record;
};

class ShortcutBeat : public QWidget {
public:
    ShortcutBeat(quillaro::app::OnboardingModel& model, ShortcutSource source, const quillaro::Clock& clock,
                 QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    // The application's shortcut or recorder changed.
    void refresh();
    ObButton* primary() const { return continue_; }
    // How far the recording pill breathes now: 0 at rest … 1; it rests while
    // not recording, with reduced motion and while a window is dragged.
    double pulse() const;
    // Whether it asks for frames to breathe.
    bool pulsing() const { return breathing_; }
    // The status line, and how far it has faded in over the one before (0 … 1):
    // it cross-fades when recording starts or stops or the shortcut is tried.
    const quillaro::app::onboarding::StatusLine& statusLine() const { return line_; }
    double statusLineShown() const { return lineIn_.value(animator_.now()); }

    // A cap's width for its label: 64 points at least, and long labels get 14 on each side.
    static double capWidth(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updatePulse();
    void updateLine();
    void paintPill(QPainter& p, double shift);
    void paintStatus(QPainter& p, const quillaro::app::onboarding::StatusLine& line, double opacity);

    quillaro::app::OnboardingModel& model_;
    ShortcutSource source_;
    ShortcutState state_;
    Animator animator_;
    AnimatedValue shake_, glow_;
    double pillSince_ = 0;
    bool breathing_ = false;
    quillaro::app::onboarding::StatusLine line_, previousLine_;
    bool lineRecording_ = false, lineTried_ = false;
    AnimatedValue lineIn_{1};
    QImage pillGlow_;  // the pill's glow at full strength, made once per size
    ObButton* change_;
    ObButton* continue_;
};

}  // namespace quillaro::app
