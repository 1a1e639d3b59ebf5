// Every platform service as a fake, for tests: `platform` is the bundle the
// code under test takes, and the typed pointers let the test drive each fake.
#pragma once

#include "app/platform/fake/fake_clipboard.h"
#include "app/platform/fake/fake_desktop_preferences.h"
#include "app/platform/fake/fake_global_keys.h"
#include "app/platform/fake/fake_key_composer.h"
#include "app/platform/fake/fake_login_item.h"
#include "app/platform/fake/fake_notifications.h"
#include "app/platform/fake/fake_outside_input.h"
#include "app/platform/fake/fake_screens.h"
#include "app/platform/fake/fake_tray.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/platform/fake/fake_window_system.h"
#include "app/platform/fake/fake_workspace.h"
#include "app/platform/platform.h"

namespace quillaro::app {

// The bundle holds the fakes, and the raw pointers beside it name the same objects by their fake
// types. Those pointers own nothing and must not be deleted; they are there so that a test can
// reach members the interfaces lack, such as FakeScreens::change().
struct FakePlatform {
    FakePlatform() {
        // The inner assignment runs first and yields the address of the new object, so one
        // allocation fills both the typed pointer and its owner in the bundle.
        platform.screens.reset(screens = new FakeScreens);
        platform.windows.reset(windows = new FakeWindowSystem);
        platform.keys.reset(keys = new FakeGlobalKeys);
        platform.composer.reset(composer = new FakeKeyComposer);
        platform.notifications.reset(notifications = new FakeNotifications);
        platform.tray.reset(tray = new FakeTray);
        platform.loginItem.reset(loginItem = new FakeLoginItem);
        platform.workspace.reset(workspace = new FakeWorkspace);
        platform.preferences.reset(preferences = new FakeDesktopPreferences);
        platform.clipboard.reset(clipboard = new FakeClipboard);
        platform.defaults.reset(defaults = new FakeUserDefaults);
        platform.outside.reset(outside = new FakeOutsideInput);
    }

    Platform platform;
    // These have no initialisers and get their values only in the constructor body, so a service
    // added here also needs its reset() line there, or its pointer stays indeterminate.
    FakeScreens* screens;
    FakeWindowSystem* windows;
    FakeGlobalKeys* keys;
    FakeKeyComposer* composer;
    FakeNotifications* notifications;
    FakeTray* tray;
    FakeLoginItem* loginItem;
    FakeWorkspace* workspace;
    FakeDesktopPreferences* preferences;
    FakeClipboard* clipboard;
    FakeUserDefaults* defaults;
    FakeOutsideInput* outside;
};

}  // namespace quillaro::app
