// The app's model on the private X desktop, past its first start, in a home
// of its own: the real X11 keys, windows, screens and outside input, and
// shell windows that only write down what they are asked to do.
#pragma once

#include <memory>
#include <string>

#include "app/shell/quillaro_model.h"
#include "app_support/recording_windows.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

struct AppOnX11 {
    explicit AppOnX11(const std::string& name) : home(name) {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        app = std::make_unique<quillaro::app::QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        app->setWindows(std::make_unique<quillaro::app::RecordingWindows>());
        app->start();
    }
    ~AppOnX11() { app->backend().service().stop(); }

    TempDir home;
    quillaro::app::FakePlatform fakes;
    std::unique_ptr<quillaro::app::QuillaroModel> app;
};

}  // namespace quillaro::testing
