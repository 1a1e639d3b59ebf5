// The panel's home route: the dashboard as the page the panel shows for
// `home`, opening pages forward and chats through the panel's navigator, and
// the dashboard card each page grows out of. Whoever builds the panel's pages
// sets `home` and `revealOrigin` from here.
#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>

#include "app/panel/home_sources.h"
#include "app/panel/panel_pages.h"

namespace quillaro::app {

class AppStore;
class PanelNavigator;

// `introDone`: whether the panel's opening animation has finished (the cards
// then enter sooner); absent counts as not finished.
PanelPages::Make homePage(AppStore& store, PanelNavigator& navigator, std::function<bool()> introDone = {},
                          HomeSources sources = {});

// The agents card for the agents page, the settings card for the settings
// page, the sessions card for every other page.
QRectF homeRevealOrigin(const Route& route, QSizeF size);

}  // namespace quillaro::app
