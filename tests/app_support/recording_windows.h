// Windows for the controller's tests: every call is written down in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/windows/shell_windows.h"

namespace quillaro::app {

class RecordingWindows : public ShellWindows {
public:
    bool popupVisible() const override { return visible; }
    void togglePopup() override { note("toggle"); }
    void openPanel() override { note("panel"); }
    void dismissPopup(bool restoreFocus) override { note(restoreFocus ? "dismiss restoring" : "dismiss"); }
    void escape() override { note("escape"); }
    void panelKey(uint32_t keyCode) override { note("panel key " + std::to_string(keyCode)); }
    void presentAlert(const quillaro::Alert&, const quillaro::AlertDelivery&) override { note("alert"); }
    void buildMenu() override { note("menu"); }
    void refresh() override { note("refresh"); }
    void screensChanged() override { note("screens"); }
    void showOnboarding() override { note("onboarding"); }
    void flash(const QString& text) override { note("flash " + text.toStdString()); }
    void openSessionWindow(const quillaro::UUID& chat, const QRectF&) override { note("session " + chat.uuidString()); }
    void cleanUp() override { note("clean up"); }

    void note(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }

    bool visible = false;
    std::vector<std::string> calls;
    // Lets a test look at the rest of the app at the moment of a call.
    std::function<void(const std::string&)> onCall;
};

}  // namespace quillaro::app
