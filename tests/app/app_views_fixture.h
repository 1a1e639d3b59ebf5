// The application's real views over the demo chats: the popup window of a
// CursorWindows on the fake platform, holding the real panel card and pages.
#pragma once

#include <QApplication>

#include "app/app_views.h"
#include "app/kit/keyboard_navigation.h"
#include "app/panel/panel_card.h"
#include "app/platform/fake/fake_platform.h"
#include "app/store/store_fixture.h"

namespace quillaro::app {

// The first widget below `root` of type T (the views declare no meta-object of their own).
template <class T>
T* below(QWidget* root) {
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (auto* child : root->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

class AppViewsTest : public quillaro::app::StoreTest {
protected:
    // The demo chats; with a back end, the service's chats beside them.
    explicit AppViewsTest(bool withBackend = false) {
        open(withBackend, true);
        if (withBackend) store->toggleDemo();
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        quillaro::app::ChatParts chat{store.get(), &drafts, &scheduler, nullptr, nullptr,
                                      QString::fromStdString(root.path().string())};
        quillaro::app::SettingsPageLinks links;
        links.scheduler = &scheduler;
        quillaro::app::PopupParts popup;
        popup.clipboard = fake.platform.clipboard.get();
        popup.drafts = &drafts;
        popup.attachments = &attachments;
        popup.scheduler = &scheduler;
        popup.clock = &clock;
        views = quillaro::app::appViews(*store, chat, links, popup);
        windows = std::make_unique<CursorWindows>(
            CursorWindows::Services{
                .platform = fake.platform,
                .hotkeys = *hotkeys,
                .store = *store,
                .scheduler = scheduler,
                .clock = clock,
                .version = QStringLiteral("1.2.3"),
                .demoAllowed = true},
            views.views);
    }
    ~AppViewsTest() override {
        qApp->removeEventFilter(hotkeys.get());
        windows.reset();
    }

    // Keys typed into the popup reach the panel as the application wires them.
    void wireKeys() {
        hotkeys->onPanelKey = [this](uint32_t code) { windows->panelKey(code); };
        hotkeys->takesPanelKeys = [this](const QWidget& receiver) { return windows->takesPanelKeys(receiver); };
        hotkeys->ownsReturn = [](const QWidget& receiver) { return KeyboardNavigation::activatesOnReturn(receiver); };
        qApp->installEventFilter(hotkeys.get());
    }

    void openSettled(CardKind kind) {
        windows->open(kind, Route::home());
        scheduler.advance(2);
    }
    PanelCard* panelCard() const { return below<PanelCard>(windows->popup()->content()); }
    quillaro::app::PopupSpotlight* spotlight() const {
        return below<quillaro::app::PopupSpotlight>(windows->popup()->content());
    }
    void close() {
        windows->dismissPopup(false);
        scheduler.advance(1);
    }

    FakePlatform fake;
    quillaro::app::Attachments attachments{paths};
    std::unique_ptr<Hotkeys> hotkeys;
    quillaro::app::AppViews views;
    std::unique_ptr<CursorWindows> windows;
};

}  // namespace quillaro::app
