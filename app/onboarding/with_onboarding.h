// WithOnboarding: the shell's windows with the onboarding added — every
// request goes to the windows it wraps, and showOnboarding() opens the
// onboarding through its controller.
#pragma once

#include <memory>

#include "app/onboarding/onboarding_controller.h"
#include "app/shell/shell_windows.h"

// Wraps another ShellWindows and stands in for it: calls are passed on with their arguments
// unchanged, so state such as the popup's visibility stays in the wrapped object. It owns that
// object and destroys it with itself, while the onboarding controller is only borrowed and has to
// outlive it. The wrapped pointer must not be null, because the forwarding methods dereference it
// without a check.
class WithOnboarding final : public ShellWindows {
public:
    WithOnboarding(std::unique_ptr<ShellWindows> windows, OnboardingController& onboarding)
        : windows_(std::move(windows)), onboarding_(onboarding) {}

    bool popupVisible() const override { return windows_->popupVisible(); }
    void togglePopup() override { windows_->togglePopup(); }
    void openPanel() override { windows_->openPanel(); }
    void dismissPopup(bool restoreFocus) override { windows_->dismissPopup(restoreFocus); }
    void escape() override { windows_->escape(); }
    void panelKey(uint32_t keyCode) override { windows_->panelKey(keyCode); }
    void presentAlert(const quillaro::Alert& alert, const quillaro::AlertDelivery& delivery) override {
        windows_->presentAlert(alert, delivery);
    }
    void buildMenu() override { windows_->buildMenu(); }
    void refresh() override { windows_->refresh(); }
    void screensChanged() override { windows_->screensChanged(); }
    // The one call that stops here: the wrapped windows' own showOnboarding() is not reached.
    void showOnboarding() override { onboarding_.show(); }
    void flash(const QString& text) override { windows_->flash(text); }
    void openSessionWindow(const quillaro::UUID& chat, const QRectF& from) override {
        windows_->openSessionWindow(chat, from);
    }
    void cleanUp() override { windows_->cleanUp(); }

private:
    std::unique_ptr<ShellWindows> windows_;
    OnboardingController& onboarding_;
};
