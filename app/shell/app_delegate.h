// AppDelegate: the application's start and end. It makes the controller
// before the event loop runs, starts it when launching has finished and then
// runs the developer switches, answers a second launch, and at quit cleans
// the controller up before the session service stops.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/shell/developer_switches.h"
#include "app/shell/quillaro_model.h"

namespace quillaro::app {

class AppDelegate : public QObject {
public:
    // The developer tools other parts of the app provide; a missing one says so.
    struct Tools {
        std::function<std::unique_ptr<QWidget>()> avatarGallery;
        std::function<void(const QString& path)> settingsSelfTest;
        std::function<void(const QString& path)> soundSelfTest;
    };

    AppDelegate(const quillaro::QuillaroPaths& paths, Platform& platform, Tools tools = {});
    ~AppDelegate() override;

    QuillaroModel& model() { return model_; }

    // Starts the controller, then the switches set in the environment.
    void applicationDidFinishLaunching(const std::vector<DeveloperSwitch>& switches);
    // The user launched the app again while it runs.
    void reopen() { model_.reopen(); }
    void applicationWillTerminate();

private:
    void run(const DeveloperSwitch& entry);
    void showAvatarGallery();

    QuillaroModel model_;
    Tools tools_;
    std::unique_ptr<QWidget> galleryWindow_;
    std::vector<quillaro::app::Scheduler::Handle> delayed_;
};

}  // namespace quillaro::app
