// X11InputBand: clicks that a window cut to what it paints (no compositor)
// lets through where it paints nothing, but that it means to take there (the
// popup's ring band, empty between its faces). An invisible input-only
// window over those parts of the window, kept just below the window's frame,
// takes them, and hands each press, release and move to the window as the
// window's own. It lives as a child of the window it serves, follows it as
// it moves and shows only while the window shows. GUI thread.
#pragma once

#include <QObject>
#include <QRegion>
#include <xcb/xcb.h>

#include <cstdint>

class QWidget;

namespace quillaro::app {

class X11InputBand : public QObject {
public:
    X11InputBand(QWidget& window, xcb_connection_t* connection, uint32_t root);
    ~X11InputBand() override;

    // The window's logical pixels; empty: none.
    void set(const QRegion& band);

    // Makes a press, release or move on a band the window's own; delivers a
    // wheel's step on a band to the window. True when the event is to go no
    // further (it was delivered already).
    static bool handOver(xcb_generic_event_t* event);
    // Whether a band takes a click at `point` of the screen (its pixels):
    // a click there is one on the band's window.
    static bool takesClickAt(QPoint point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the band over the window's place, cut to the band, just below the
    // window, or takes it off the screen while there is none to show.
    void place();

    QWidget& window_;
    xcb_connection_t* connection_;
    uint32_t root_;
    uint32_t id_;
    QRegion band_;
    QRegion onScreen_;  // the screen's pixels it takes the clicks of
    bool mapped_ = false;
};

}  // namespace quillaro::app
