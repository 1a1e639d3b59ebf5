// Screens and the pointer from Qt (on X11 the pointer is the real one).
#pragma once

#include <QObject>

#include "app/platform/screens.h"

class QScreen;

namespace quillaro::app {

class QtScreens : public QObject, public Screens {
public:
    QtScreens();

    QPointF pointer() const override;
    std::vector<Screen> screens() const override;
    ScreenSpace space() const override;

private:
    void watch(QScreen* screen);
    void changed();
};

}  // namespace quillaro::app
