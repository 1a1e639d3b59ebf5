// The shell windows' services as the popup's tests build them: the fake
// desktop and the store fixture's own store, scheduler and clock, with
// nothing to do for onboarding or quitting.
#pragma once

#include "app/delivery/hotkeys.h"
#include "app/platform/fake/fake_platform.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {

inline CursorWindows::Services testWindowServices(FakePlatform& fake, Hotkeys& hotkeys, AppStore& store,
                                                  Scheduler& scheduler, const Clock& clock, bool demoAllowed = true) {
    return CursorWindows::Services{.platform = fake.platform,
                                   .hotkeys = hotkeys,
                                   .store = store,
                                   .scheduler = scheduler,
                                   .clock = clock,
                                   .onboarding = [] {},
                                   .quit = [] {},
                                   .version = QStringLiteral("1.2.3"),
                                   .demoAllowed = demoAllowed};
}

}  // namespace quillaro::app
