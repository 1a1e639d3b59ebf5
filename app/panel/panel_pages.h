// How the panel gets the pages other parts of the application build: the
// home dashboard (and the card each page grows out of), one chat, the agents
// and the settings pages. A factory left empty shows a placeholder, so the
// panel works before every page exists.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

#include "app/store/view_types.h"

namespace quillaro::app {

struct PanelPages {
    using Make = std::function<QWidget*(QWidget* parent)>;

    Make home;
    // The dashboard card a route's page grows from, for a page area of `size`.
    std::function<QRectF(const Route& route, QSizeF size)> revealOrigin;
    // One chat; `showsBack` false in the expanded layout.
    std::function<QWidget*(const UUID& chat, bool showsBack, QWidget* parent)> chat;
    Make agents;
    Make settings;
};

}  // namespace quillaro::app
