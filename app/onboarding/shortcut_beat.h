// ShortcutBeat: the shortcut step — the global shortcut as key caps (or the
// recording pill), one status line, "Change shortcut" and "Continue". What
// the recorder shows comes from the application through ShortcutState.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/animator.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"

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
    ShortcutBeat(quillaro::app::OnboardingModel& model, ShortcutSource source, QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    // The application's shortcut or recorder changed.
    void refresh();
    ObButton* primary() const { return continue_; }

    // A cap's width for its label: 64 points at least, and long labels get 14 on each side.
    static double capWidth(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quillaro::app::OnboardingModel& model_;
    ShortcutSource source_;
    ShortcutState state_;
    Animator animator_;
    AnimatedValue shake_, glow_;
    ObButton* change_;
    ObButton* continue_;
};
