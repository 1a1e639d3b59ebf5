// The window manager for tests: remembers what each window was asked for.
#pragma once

#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/platform/window_system.h"

namespace quillaro::app {

// Most requests are only written down, in maps keyed by the window's address, and leave the widget
// as it was; setShape() is the one that reaches a real QWindow. No method erases a map entry, so
// entries outlast their windows and the keys must not be dereferenced once a window is gone.
class FakeWindowSystem : public WindowSystem {
public:
    void makeFloating(QWidget& window, Listing listing) override { floating[&window] = listing; }
    void setAcceptsKeyboard(QWidget& window, bool accepts) override { acceptsKeyboard[&window] = accepts; }
    void setIgnoresMouse(QWidget& window, bool ignores) override { ignoresMouse[&window] = ignores; }
    void setShadowMargin(QWidget& window, int margin) override { shadowMargin[&window] = margin; }
    void activate(QWidget& window) override { activated = &window; }
    std::optional<WindowId> activeWindow() const override { return otherActive; }
    // Recorded apart from the overload for the app's own widgets, which sets `activated`. Neither
    // one alters otherActive, so activeWindow() goes on answering what the test set.
    void activate(WindowId window) override { restored = window; }
    // The order of processIds decides, not that of the map: with windows known for 20 and 30, the
    // list {30, 20} gives the window of 30.
    std::optional<WindowId> windowOf(const std::vector<int>& processIds) const override {
        for (int pid : processIds)
            if (auto found = windowsOfProcesses.find(pid); found != windowsOfProcesses.end()) return found->second;
        return std::nullopt;
    }
    bool isComposited() const override { return composited; }
    void setShape(QWidget& window, const QRegion& region) override {
        // A widget has no handle until its native window exists; a shape set before then is
        // dropped, not kept for later.
        if (QWindow* handle = window.windowHandle()) handle->setMask(region);
    }
    void aboutToHide(QWidget&) override {}
    void aboutToShow(QWidget&) override {}
    void setInputBand(QWidget& window, const QRegion& band) override { inputBand[&window] = band; }
    bool grabKeyboard(QWidget& window) override {
        // A refusal returns before anything is recorded, so an earlier grab and the count stay as
        // they were.
        if (refusesKeyboard) return false;
        keyboardGrab = &window;
        ++keyboardGrabs;
        return true;
    }
    void releaseKeyboard() override { keyboardGrab = nullptr; }
    bool receivesKeys(const QWidget& window) const override {
        return keyboardFocus ? keyboardFocus == &window : window.isActiveWindow();
    }
    void onDestroyedElsewhere(QWidget& window, std::function<void()> destroyed) override {
        // Kept for the test to call; a second registration for the same window replaces the first.
        destroyedElsewhere[&window] = std::move(destroyed);
    }
    // The window manager never changes here.
    void onWindowManagerReplaced(QObject&, std::function<void()>) override {}
    // At once, unless a test holds the first frames back to see what waits for them.
    void afterFirstFrames(std::function<void()> task) override {
        if (holdsFirstFrames) afterFrames.push_back(std::move(task));
        else task();
    }
    void releaseFirstFrames() {
        // The list is emptied before the tasks run, so a task that queues another while
        // holdsFirstFrames is still set adds it for the next release instead of growing the vector
        // being walked.
        for (auto& task : std::exchange(afterFrames, {})) task();
    }

    std::map<const QWidget*, Listing> floating;
    std::map<const QWidget*, bool> acceptsKeyboard;
    std::map<const QWidget*, bool> ignoresMouse;
    std::map<const QWidget*, int> shadowMargin;
    std::map<const QWidget*, QRegion> inputBand;
    std::map<const QWidget*, std::function<void()>> destroyedElsewhere;
    const QWidget* activated = nullptr;
    std::optional<WindowId> otherActive;
    std::optional<WindowId> restored;
    std::map<int, WindowId> windowsOfProcesses;
    bool composited = true;
    const QWidget* keyboardGrab = nullptr;  // the window holding the keyboard now
    int keyboardGrabs = 0;
    bool refusesKeyboard = false;
    // The window the display sends its keys to; none: the active one.
    const QWidget* keyboardFocus = nullptr;
    bool holdsFirstFrames = false;
    std::vector<std::function<void()>> afterFrames;
};

}  // namespace quillaro::app
