// The controller on the real X server's keys, its windows written down, in a
// home of its own past its first start, with a shown window for the
// shortcut's recorder: what the tests of recording a shortcut start from.
#pragma once

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "app/platform/fake/fake_platform.h"
#include "app/shell/quillaro_model.h"
#include "app_support/recording_windows.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

class RecorderOnX11 {
public:
    RecorderOnX11() {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        app = std::make_unique<quillaro::app::QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        auto recording = std::make_unique<quillaro::app::RecordingWindows>();
        windows = recording.get();
        app->setWindows(std::move(recording));
        app->start();
        window.resize(200, 100);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    ~RecorderOnX11() { app->backend().service().stop(); }

    // Records what xdotool presses as `keys`; false when the recording did not end.
    bool record(const std::string& keys) {
        app->recordShortcut(&window);
        return xdotool({"key", keys}) && QTest::qWaitFor([&] { return !app->recording(); }, 20000);
    }
    // How often the shortcut opened or closed the popup.
    long toggles() const { return std::count(windows->calls.begin(), windows->calls.end(), "toggle"); }

    TempDir home{"qv-recorder"};
    quillaro::app::FakePlatform fakes;
    std::unique_ptr<quillaro::app::QuillaroModel> app;
    quillaro::app::RecordingWindows* windows = nullptr;
    QWidget window;
    bool exposed = false;
};

}  // namespace quillaro::testing
