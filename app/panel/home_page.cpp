/*
 * Connects the dashboard to the panel: one function returns a factory that builds it with
 * navigator callbacks, the other finds the card a page grows from.
 */
#include "app/panel/home_page.h"

#include "app/panel/home_dashboard.h"
#include "app/panel/home_layout.h"
#include "app/panel/panel_navigator.h"

namespace quillaro::app {

PanelPages::Make homePage(AppStore& store, PanelNavigator& navigator, std::function<bool()> introDone,
                          HomeSources sources) {
    // The store and navigator are captured by reference, so both must outlive the factory and the
    // callbacks it hands out.
    return [&store, &navigator, introDone = std::move(introDone), sources](QWidget* parent) -> QWidget* {
        BentoHome::Actions actions;
        actions.open = [&navigator](Route::Page page) { navigator.navigate(Route{page, {}}, true); };
        actions.openSession = [&navigator](const UUID& chat) { navigator.open(chat); };
        actions.introDone = introDone;
        return new BentoHome(store, std::move(actions), sources, parent);
    };
}

// For a 440 by 484 area, settings gives the frame at (249, 220), 179 by 252.
QRectF homeRevealOrigin(const Route& route, QSizeF size) {
    const BentoLayout layout(size);
    switch (route.page) {
    case Route::Page::agents:
        return layout.agents;
    case Route::Page::settings:
        return layout.settings;
    default:
        return layout.sessions;
    }
}

}  // namespace quillaro::app
