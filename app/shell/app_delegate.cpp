/*
 * Takes the model from launch to quit and carries out the developer switches. Launching starts the
 * model, then runs each switch at once or hands it to the model's scheduler; run() turns a switch
 * into a window call or a call of a tool function, which may be empty. The handles of delayed runs
 * are kept so that the destructor can cancel them.
 */
#include "app/shell/app_delegate.h"

#include <QCoreApplication>

#include <cstdio>

namespace quillaro::app {

namespace {

void unavailable(const char* name, const char* what) {
    std::fprintf(stderr, "Quillaro: %s: %s is not part of this build.\n", name, what);
}

}  // namespace

AppDelegate::AppDelegate(const quillaro::QuillaroPaths& paths, Platform& platform, Tools tools)
    : model_(paths, platform), tools_(std::move(tools)) {}

AppDelegate::~AppDelegate() {
    // The delayed callbacks capture `this`, so they are cancelled while the model and its
    // scheduler still exist.
    for (auto handle : delayed_) model_.scheduler().cancel(handle);
}

void AppDelegate::applicationDidFinishLaunching(const std::vector<DeveloperSwitch>& switches) {
    model_.start();
    for (const auto& entry : switches) {
        // The callback copies `entry`, as the caller's vector may be gone when the delay ends.
        if (entry.delay == 0) run(entry);
        else delayed_.push_back(model_.scheduler().after(entry.delay, [this, entry] { run(entry); }));
    }
}

void AppDelegate::run(const DeveloperSwitch& entry) {
    const QString value = QString::fromStdString(entry.value);
    switch (entry.kind) {
        case DeveloperSwitch::Kind::avatars: return showAvatarGallery();
        case DeveloperSwitch::Kind::panel: return model_.windows().openPanel();
        case DeveloperSwitch::Kind::settingsTest:
            if (tools_.settingsSelfTest) tools_.settingsSelfTest(value);
            else unavailable(entry.name, "the settings self-test");
            return;
        case DeveloperSwitch::Kind::soundTest:
            if (tools_.soundSelfTest) tools_.soundSelfTest(value);
            else unavailable(entry.name, "the sound self-test");
            return;
        case DeveloperSwitch::Kind::onboarding: return model_.showOnboarding();
        case DeveloperSwitch::Kind::flash: return model_.windows().flash(value);
        case DeveloperSwitch::Kind::session:
            // The value is matched as a prefix of a chat's key; without a match the first listed
            // chat opens, and an empty list opens nothing.
            if (auto chat = QuillaroModel::sessionForSwitch(model_.listedSessions(), entry.value))
                model_.windows().openSessionWindow(*chat, QuillaroModel::kSwitchOrigin);
            return;
    }
}

void AppDelegate::showAvatarGallery() {
    if (!tools_.avatarGallery) return unavailable("QV_AVATARS", "the avatar gallery");
    // The assignment destroys a gallery window from an earlier call.
    galleryWindow_ = tools_.avatarGallery();
    galleryWindow_->setWindowTitle(QStringLiteral("Quillaro avatar"));
    // The gallery sizes itself to its seven columns: at 790 the seventh is cut.
    galleryWindow_->show();
    galleryWindow_->raise();
    galleryWindow_->activateWindow();
}

void AppDelegate::applicationWillTerminate() {
    // The windows and key hooks go and the drafts are written while the backend still runs; its
    // service stops last.
    model_.cleanUp();
    model_.backend().quit();
    model_.backend().service().stop();
}

}  // namespace quillaro::app
