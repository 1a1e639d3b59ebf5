// A panel navigator for the benchmarks: it holds the route it is sent to
// (always forward) and tells `changed`; every other action does nothing.
#pragma once

#include <functional>

#include "app/panel/panel_navigator.h"

namespace quillaro::bench {

class BenchNavigator final : public app::PanelNavigator {
public:
    explicit BenchNavigator(app::Route route) : route_(route) {}

    app::Route route() const override { return route_; }
    bool expanded() const override { return false; }
    std::optional<UUID> selectedSession() const override { return std::nullopt; }
    bool navForward() const override { return true; }
    bool routeInstant() const override { return false; }
    bool pinned() const override { return false; }
    void open(const UUID&) override {}
    void navigate(const app::Route& route, bool) override {
        route_ = route;
        if (changed) changed();
    }
    void back() override {}
    void goHome() override {}
    void toggleExpanded() override {}
    void togglePinned() override {}
    void dismiss() override {}
    void activateTextEntry() override {}
    void armDrag() override {}

    std::function<void()> changed;

private:
    app::Route route_;
};

}  // namespace quillaro::bench
