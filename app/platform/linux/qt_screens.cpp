#include "app/platform/linux/qt_screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <cmath>

#include "app/platform/linux/x11_struts.h"

namespace quillaro::app {

QtScreens::QtScreens() {
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreens::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreens::changed);
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtScreens::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreens::changed);
}

void QtScreens::changed() {
    if (onChanged) onChanged();
}

ScreenSpace QtScreens::space() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    return ScreenSpace(primary ? primary->geometry().height() : 0);
}

QPointF QtScreens::pointer() const { return space().fromQt(QPointF(QCursor::pos())); }

namespace {

// The docks' and bars' struts on X11; none elsewhere.
struct Struts {
    std::vector<EdgeStrut> struts;
    QSize root;
};

Struts readStruts() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11->connection())).data;
    if (!screen) return {};
    return {dockStruts(x11->connection(), *screen), QSize(screen->width_in_pixels, screen->height_in_pixels)};
}

// The screen's available area, also clear of the struts: Qt reads only the
// window manager's work area, which i3 never sets. A screen's top left is
// the same in Qt's space and in pixels; its size is scaled by its ratio.
QRectF availableArea(const QScreen& screen, const Struts& struts) {
    const QRect available = screen.availableGeometry();
    if (struts.struts.empty()) return available;
    const QRectF logical = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    const QPointF origin = logical.topLeft();
    const QRect pixels(origin.toPoint(), QSize(int(std::lround(logical.width() * ratio)),
                                               int(std::lround(logical.height() * ratio))));
    const QRect clear = areaClearOf(pixels, struts.struts, struts.root);
    // Both edges of each pixel, so the area's far edges are where the last pixels end.
    const QRectF clearLogical(origin + (QPointF(clear.topLeft()) - origin) / ratio,
                              origin + (QPointF(clear.bottomRight() + QPoint(1, 1)) - origin) / ratio);
    return QRectF(available).intersected(clearLogical);
}

}  // namespace

std::vector<Screens::Screen> QtScreens::screens() const {
    std::vector<Screen> all;
    ScreenSpace flip = space();
    QScreen* primary = QGuiApplication::primaryScreen();
    const Struts struts = readStruts();
    for (QScreen* screen : QGuiApplication::screens()) {
        Screen entry{flip.fromQt(QRectF(screen->geometry())), flip.fromQt(availableArea(*screen, struts)),
                     screen->devicePixelRatio()};
        if (screen == primary) all.insert(all.begin(), entry);
        else all.push_back(entry);
    }
    return all;
}

}  // namespace quillaro::app
