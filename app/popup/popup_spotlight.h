// PopupSpotlight: the popup at the pointer in the running application. It
// joins the popup's model to the app store, the shell's windows and the
// sound engine, and hosts the canvas with its layers. It is kept between
// openings: each opening of the windows resets the popup, and every change
// of the store or the windows reaches it (while hidden, once it shows again).
#pragma once

#include <QWidget>

#include <memory>

#include "app/platform/clipboard.h"
#include "app/platform/desktop_preferences.h"
#include "app/platform/global_keys.h"
#include "app/popup/app_store_ports.h"
#include "app/popup/background_runner.h"
#include "app/popup/cursor_windows_controller.h"
#include "app/popup/popup_canvas.h"

namespace quillaro::app {

// What the popup needs of the application besides the store and the windows.
struct PopupParts {
    Clipboard* clipboard = nullptr;
    SoundEngine* sound = nullptr;  // silent when absent
    Backend* backend = nullptr;    // no agent's application opens when absent
    DesktopPreferences* preferences = nullptr;  // light and full motion when absent
    DraftStore* drafts = nullptr;
    const Attachments* attachments = nullptr;
    Thumbnails* thumbnails = nullptr;  // attached files show no strip when absent
    Scheduler* scheduler = nullptr;  // the GUI thread's timers when absent
    const Clock* clock = nullptr;    // the system clock when absent
    const GlobalKeys* keys = nullptr;  // the layout digits are read in; Qt's keys alone when absent
};

class PopupSpotlight : public QWidget {
    Q_OBJECT
public:
    PopupSpotlight(CursorWindows& windows, AppStore& store, const PopupParts& parts, QWidget* parent = nullptr);
    ~PopupSpotlight() override;

    PopupModel& model() { return *model_; }
    PopupCanvas& canvas() { return *canvas_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();
    void windowsChanged();

    CursorWindows& windows_;
    AppStorePorts storePorts_;
    CursorWindowsController controller_;
    std::unique_ptr<PopupSounds> sounds_;
    PoolRunner runner_;
    std::unique_ptr<PopupModel> model_;
    PopupCanvas* canvas_;
    int openToken_;
    bool stale_ = false;  // a change came while hidden
};

}  // namespace quillaro::app
