// The popup of the real shell's windows on the private X desktop: the real
// X11 keys, windows, screens and outside input with the app's own views, and
// xdotool in place of the user's hands.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>

#include "app/app_views.h"
#include "app/attachments/attachments.h"
#include "app/popup/layer_presence.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_spotlight.h"
#include "app/popup/ring_view.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/cursor_windows.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

// The shell's windows with the app's views, past the app's first start.
class PopupOnX11 : public ::testing::Test {
protected:
    PopupOnX11() {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<app::QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        app::ChatParts chat{&model->store(), &model->drafts(), &model->scheduler(), &attachments, nullptr,
                            QString::fromStdString(home.path().string())};
        app::PopupParts popup;
        popup.clipboard = fakes.platform.clipboard.get();
        popup.backend = &model->backend();
        popup.preferences = fakes.platform.preferences.get();
        popup.drafts = &model->drafts();
        popup.attachments = &attachments;
        views = app::appViews(model->store(), chat, {}, popup);
        auto owned = std::make_unique<app::CursorWindows>(
            app::CursorWindows::Services{
                .platform = fakes.platform,
                .hotkeys = model->hotkeys(),
                .store = model->store(),
                .scheduler = model->scheduler(),
                .clock = SystemClock::shared(),
                .version = QStringLiteral("test"),
                .backend = &model->backend()},
            views.views);
        windows = owned.get();
        model->setWindows(std::move(owned));
        model->start();
    }
    ~PopupOnX11() override {
        model->cleanUp();
        model->backend().service().stop();
    }

    // Opens the popup with the shortcut, the pointer at `at` (in the
    // screen's pixels; the first screen's middle); its view once the intro
    // is over and it has the keyboard, else none.
    app::PopupSpotlight* openSpotlight(QPoint at = {700, 450}) {
        if (!xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y())}) ||
            !xdotool({"key", "ctrl+alt+space"}))
            return nullptr;
        if (!eventually([&] {
                return windows->popupVisible() && windows->introPhase() == app::IntroPhase::done &&
                       windows->popup()->isActiveWindow();
            }))
            return nullptr;
        return windows->popup()->findChild<app::PopupSpotlight*>();
    }

    // Whether the popup stands still: its ring turned to where the popup is
    // and open or shut as it says, and every layer come all the way in or
    // gone (a layer that comes in once the ring stands, like a chat's
    // actions, has then come too). The faces may keep moving on their own.
    bool atRest(app::PopupSpotlight& spotlight) const {
        app::PopupModel& popup = spotlight.model();
        auto* ring = spotlight.canvas().findChild<app::RingView*>();
        if (!ring || ring->pos() != popup.pos() ||
            ring->reveal() != app::PopupLayerRules::ringReveal(popup, windows->introPhase()))
            return false;
        for (auto* layer : spotlight.canvas().findChildren<app::LayerPresence*>())
            if (layer->presence() != (layer->present() ? 1 : 0)) return false;
        return true;
    }

    QImage grab(const QRect& area) const {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }

    TempDir home{"qv-popup"};
    app::FakePlatform fakes;
    std::unique_ptr<app::QuillaroModel> model;
    app::Attachments attachments{QuillaroPaths(home.path())};
    app::AppViews views;
    app::CursorWindows* windows = nullptr;
};

// Counts the presses that reach one window's widgets.
class Presses : public QObject {
public:
    explicit Presses(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~Presses() override { qApp->removeEventFilter(this); }
    int count = 0;
    std::function<void()> onPress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::MouseButtonPress || !widget || widget->window() != window_) return false;
        ++count;
        if (onPress) onPress();
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace quillaro::testing
