// Quillaro: the desktop application. One process runs the session service
// with its hook server and shows the tray item, popup, panel and windows.
// Usage: Quillaro [--home DIR]; Quillaro's state lies below DIR, else below
// QUILLARO_HOME, else below the user's home, as for every program of ours.
// Exits with status 3 when no display can be opened.
#include <QApplication>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_views.h"
#include "app/attachments/attachment_launcher.h"
#include "app/attachments/attachments.h"
#include "app/attachments/thumbnails.h"
#include "app/base/heap_policy.h"
#include "app/base/paint_threads.h"
#include "app/delivery/sound_engine.h"
#include "app/look/fonts.h"
#include "app/look/menu_look.h"
#include "app/look/motion_gate.h"
#include "app/mascot/avatar_gallery.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/icon_render.h"
#include "app/onboarding/interface_sounds.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/platform/app_icon.h"
#include "app/platform/display_check.h"
#include "app/settings/notification_settings.h"
#include "app/shell/app_delegate.h"
#include "app/shell/exit_flush.h"
#include "app/shell/legacy_defaults.h"
#include "app/shell/settings_self_test.h"
#include "app/shell/single_instance.h"
#include "app/shell/stop_signals.h"
#include "app/shell/update_manager.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/image_preview.h"
#include "core/base/descriptor_limit.h"
#include "core/base/heap_room.h"
#include "core/base/system_log.h"
#include "core/model/state_folder_claim.h"
#include "core/service/quillaro_service.h"

using namespace quillaro::app;

namespace {

constexpr int kNoDisplay = 3;

// The home folder given with --home, or none; absent on a --home without a folder.
std::optional<std::optional<std::filesystem::path>> explicitHome(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") != 0) continue;
        if (i + 1 >= argc) return std::nullopt;
        return std::optional<std::filesystem::path>(argv[i + 1]);
    }
    return std::optional<std::filesystem::path>();
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
    quillaro::app::returnFreedMemoryPromptly();
    quillaro::raiseDescriptorLimit();
    StopSignals::block();
    auto home = explicitHome(argc, argv);
    if (!home) {
        std::fprintf(stderr, "usage: Quillaro [--home DIR]\n");
        return 2;
    }
    const quillaro::QuillaroPaths paths = quillaro::QuillaroPaths::forThisUser(*home);
    // The mascot, the icon export included, reads the override of the home served.
    AvatarStore::useHome(paths);
    // The icon export renders offscreen and exits before anything starts, so
    // it works without a display, beside a running Quillaro, and never
    // touches the state folder.
    if (std::getenv("QV_ICON")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        return runIconExport(QProcessEnvironment::systemEnvironment());
    }
    if (auto problem = DisplayCheck::prepare()) {
        std::fprintf(stderr, "Quillaro: %s\n", problem->c_str());
        return kNoDisplay;
    }

    QApplication app(argc, argv);
    quillaro::app::paintWithOneHelperThread();
    QApplication::setApplicationName(QStringLiteral("Quillaro"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillaro"));
    // Shown by the windows that have a button in the task bar.
    QApplication::setWindowIcon(AppIcon::icon());
    QApplication::setQuitOnLastWindowClosed(false);
    if (!interfaceFontInstalled())
        std::fprintf(stderr, "Quillaro: the Inter font is not installed (Debian: fonts-inter); text shows in the desktop's font\n");
    useInterfaceFont();
    useMenuAndTooltipLook();

    SingleInstance instance(paths);
    if (instance.askRunningToOpenPanel()) return 0;
    // Before anything of ours is written: a second Quillaro on this folder
    // (the service host, or one that no panel request reaches) leaves it as it is.
    auto claim = quillaro::StateFolderClaim::take(paths);
    if (!claim) {
        std::fprintf(stderr, "Quillaro did not start: %s\n", claim.error().message.c_str());
        return 1;
    }
    if (auto listening = instance.listen(); !listening) {
        std::fprintf(stderr, "Quillaro did not start: %s\n", listening.error().message.c_str());
        return 1;
    }

    Platform platform = Platform::forThisDesktop(paths);
    // Every animated view reads reduce motion from the one motion gate.
    MotionGate::shared().setReduceMotion(platform.preferences->reduceMotion());
    platform.preferences->onChanged = [&platform] {
        MotionGate::shared().setReduceMotion(platform.preferences->reduceMotion());
    };
    LegacyDefaults::migrate(*platform.defaults, LegacyDefaults::kThisIdentifier,
                            LegacyDefaults::formerFile(paths.appSupport()));
    quillaro::app::SoundEngine sound(SoundOutput::forThisDesktop(), *platform.defaults);
    // Before the delegate: the chat views its windows hold use them until the end.
    quillaro::app::Attachments attachments(paths);
    quillaro::app::Thumbnails thumbnails(attachments);
    quillaro::app::AttachmentLauncher launcher(*platform.workspace);
    quillaro::app::ImagePreview preview(attachments, launcher, *platform.screens, *platform.windows);
    AppDelegate::Tools tools;
    tools.avatarGallery = [] { return std::make_unique<AvatarGallery>(); };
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
    // The allocator's thresholds are the whole process's, so the program that
    // owns the heap, not the service, makes room at its top for the start's
    // burst of saved chats; it goes once the service has started.
    auto room = std::make_unique<quillaro::HeapRoom>(quillaro::QuillaroService::startBurstBytes(paths));
    AppDelegate delegate(paths, platform, std::move(tools));
    running = &delegate;
    delegate.model().backend().service().useClaim(std::move(*claim));
    delegate.model().setSound(&sound);
    QuillaroModel& model = delegate.model();
    quillaro::app::EngineInterfaceSounds interfaceSounds(sound);
    OnboardingController onboarding({model, *platform.defaults, *platform.screens, interfaceSounds, model.scheduler(),
                                     paths.agentsHome(), [&platform] { return platform.preferences->reduceMotion(); },
                                     platform.tray.get(), {}, {}});
    quillaro::app::ChatParts chat{&model.store(), &model.drafts(), &model.scheduler(), &attachments, &thumbnails,
                                  QString::fromStdString(paths.agentsHome().string())};
    chat.clipboard = platform.clipboard.get();
    quillaro::app::SettingsPageLinks settingsLinks;
    settingsLinks.shortcut = [&model] {
        quillaro::app::ShortcutView view;
        for (const auto& cap : model.shortcut().keycaps()) view.keycaps << QString::fromStdString(cap);
        view.recording = model.recording();
        view.error = model.shortcutError();
        view.notice = model.shortcutNotice();
        return view;
    };
    settingsLinks.recordShortcut = [&model](QWidget* window) { model.recordShortcut(window); };
    quillaro::app::CursorWindows* windows = nullptr;  // set below, before anything shows
    settingsLinks.demoAlert = [&windows](quillaro::app::SessionStatus status) { windows->demoAlert(status); };
    settingsLinks.activateForText = [&model] { model.windows().activateTextEntry(); };
    // No updater on Linux: the page says "Off in this build" and "Check now" stays disabled.
    settingsLinks.updatesConfigured = model.updates().hasController();
    const auto environment = QProcessEnvironment::systemEnvironment();
    if (auto settings = NotificationSettings::forThisDesktop(environment.value("XDG_CURRENT_DESKTOP"),
                                                             environment.value("PATH")))
        settingsLinks.openNotificationSettings = [settings = *settings] { return settings.open(); };
    settingsLinks.versionText = UpdateManager::versionText();
    quillaro::app::PopupParts popupParts;
    popupParts.clipboard = platform.clipboard.get();
    popupParts.sound = &sound;
    popupParts.backend = &model.backend();
    popupParts.preferences = platform.preferences.get();
    popupParts.drafts = &model.drafts();
    popupParts.attachments = &attachments;
    popupParts.thumbnails = &thumbnails;
    popupParts.scheduler = &model.scheduler();
    popupParts.keys = platform.keys.get();
    quillaro::app::AppViews views = quillaro::app::appViews(model.store(), chat, settingsLinks, popupParts);
    model.shortcutObserver = [changed = views.shortcutChanged](QuillaroModel::ShortcutEvent, const QString&) {
        changed();
    };
    quillaro::app::CursorWindows::Services windowServices{
        .platform = platform,
        .hotkeys = model.hotkeys(),
        .store = model.store(),
        .scheduler = model.scheduler(),
        .clock = quillaro::SystemClock::shared(),
        .preview = &preview,
        .onboarding = [&onboarding] { onboarding.show(); },
        .quit = [] { QCoreApplication::quit(); },
        .version = QStringLiteral(QV_VERSION),
        .backend = &model.backend(),
        .interfaceSound =
            [&sound](quillaro::SoundSynth::Name::Kind kind, float volume) {
                sound.play(quillaro::SoundSynth::Name::of(kind), volume);
            },
        .keycaps =
            [&model] {
                QStringList caps;
                for (const auto& cap : model.shortcut().keycaps()) caps << QString::fromStdString(cap);
                return caps;
            },
        .alertSound = [&sound](quillaro::Alert::Kind kind) { sound.playAlert(kind); },
    };
    auto cursorWindows = std::make_unique<quillaro::app::CursorWindows>(std::move(windowServices), views.views);
    windows = cursorWindows.get();
    model.setWindows(std::move(cursorWindows));
    instance.onReopen = [&delegate] { delegate.reopen(); };
    model.backend().onStateFolderRemade = [&instance, &model, &platform] {
        platform.defaults->writeAgain();
        model.drafts().writeAgain();
        if (auto listening = instance.listenAgain(); !listening)
            quillaro::logToSystem("a second launch cannot reach this one: " + listening.error().message);
        model.store().setPanelNotice(QString::fromUtf8(quillaro::QuillaroService::stateFolderRemadeText));
    };
    model.backend().onNotice = [&model](const std::string& text) {
        model.store().setPanelNotice(QString::fromStdString(text));
    };
    StopSignals stop([] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
    // Without a quit (the X server went away): the drafts and chats still
    // waiting for their delayed save are written on the way out.
    ExitFlush::arm(
        [&model] {
            model.drafts().flush();
            model.backend().service().stop();
        },
        DisplayCheck::connectionLost);
    QTimer::singleShot(0, [&delegate, &room] {
        delegate.applicationDidFinishLaunching(DeveloperSwitch::read(environmentValue));
        room.reset();
    });
    const int status = app.exec();
    ExitFlush::disarm();
    return status;
}
