// Quillaro: the desktop application. One process runs the session service
// with its hook server and shows the tray item, popup, panel and windows.
// Usage: Quillaro [--home DIR]; the home folder is DIR, else QUILLARO_HOME,
// else the user's home. Exits with status 3 when no display can be opened.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/platform/display_check.h"
#include "app/shell/app_delegate.h"
#include "app/shell/cursor_windows.h"
#include "app/shell/settings_self_test.h"
#include "app/shell/legacy_defaults.h"
#include "app/shell/single_instance.h"
#include "app/shell/sound_engine.h"
#include "app/shell/stop_signals.h"

namespace {

constexpr int kNoDisplay = 3;

std::optional<std::filesystem::path> homeFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") != 0) continue;
        if (i + 1 >= argc) return std::nullopt;
        return std::filesystem::path(argv[i + 1]);
    }
    if (const char* env = std::getenv("QUILLARO_HOME"); env && *env) return std::filesystem::path(env);
    return quillaro::QuillaroPaths::userHome();
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
    StopSignals::block();
    auto home = homeFromArguments(argc, argv);
    if (!home) {
        std::fprintf(stderr, "usage: Quillaro [--home DIR]\n");
        return 2;
    }
    if (auto problem = DisplayCheck::prepare()) {
        std::fprintf(stderr, "Quillaro: %s\n", problem->c_str());
        return kNoDisplay;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillaro"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillaro"));
    QApplication::setQuitOnLastWindowClosed(false);

    const quillaro::QuillaroPaths paths(*home);
    SingleInstance instance(paths);
    if (instance.askRunningToOpenPanel()) return 0;
    if (auto listening = instance.listen(); !listening) {
        std::fprintf(stderr, "Quillaro: %s\n", listening.error().message.c_str());
        return 1;
    }

    Platform platform = Platform::forThisDesktop(paths);
    LegacyDefaults::migrate(*platform.defaults, LegacyDefaults::kThisIdentifier,
                            LegacyDefaults::formerFile(paths.appSupport()));
    quillaro::app::SoundEngine sound(SoundOutput::forThisDesktop(), *platform.defaults);
    AppDelegate::Tools tools;
    tools.soundSelfTest = [&sound](const QString& path) { quillaro::app::writeSoundSelfTest(sound, path.toStdString()); };
    AppDelegate* running = nullptr;
    tools.settingsSelfTest = [&running, &sound, &platform](const QString& path) {
        QuillaroModel& model = running->model();
        quillaro::app::SelfTestInputs inputs;
        inputs.keycaps = model.shortcut().keycaps();
        inputs.shortcutRegistered = model.shortcutRegistered();
        inputs.settings = model.backend().service().settings().current();
        inputs.mirrors = &model.store().settings();
        inputs.engineMuted = sound.muted();
        inputs.updatesAvailable = model.updates().hasController();
        inputs.version = UpdateManager::versionText();
        inputs.startsAtLogin = [&platform] { return platform.loginItem->isEnabled(); };
        inputs.notifications = &model.backend().notifier();
        quillaro::app::runSettingsSelfTest(std::move(inputs), path, model.scheduler());
    };
    AppDelegate delegate(paths, platform, std::move(tools));
    running = &delegate;
    delegate.model().setSound(&sound);
    QuillaroModel& model = delegate.model();
    model.setWindows(std::make_unique<quillaro::app::CursorWindows>(quillaro::app::CursorWindows::Services{
        platform, model.hotkeys(), model.store(), model.scheduler(), quillaro::SystemClock::shared(), nullptr,
        nullptr, [] { QCoreApplication::quit(); }, QStringLiteral(QV_VERSION), std::nullopt,
        &model.backend(), [&sound](quillaro::SoundSynth::Name::Kind kind, float volume) {
            sound.play(quillaro::SoundSynth::Name::of(kind), volume);
        }}));
    instance.onReopen = [&delegate] { delegate.reopen(); };
    StopSignals stop([] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(DeveloperSwitch::read(environmentValue)); });
    return app.exec();
}
