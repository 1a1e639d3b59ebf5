#include "app/platform/linux/qt_screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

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

std::vector<Screens::Screen> QtScreens::screens() const {
    std::vector<Screen> all;
    ScreenSpace flip = space();
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        Screen entry{flip.fromQt(QRectF(screen->geometry())), flip.fromQt(QRectF(screen->availableGeometry()))};
        if (screen == primary) all.insert(all.begin(), entry);
        else all.push_back(entry);
    }
    return all;
}

}  // namespace quillaro::app
