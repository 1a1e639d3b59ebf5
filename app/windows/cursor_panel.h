// CursorPanel: the app's floating, frameless window (the popup, the glow,
// the chip, the session windows). Only a session window has a button in the
// task bar. It is shown without taking the keyboard and
// refuses it until `permitsKeyboard` is set (the kit's activatePanel sets it
// by name). It hosts one content view, which its owner swaps or removes.
// Without a compositor it is cut to what the view paints (WindowShape).
// Taken away by another program (its native window destroyed by another
// client; or, out of the task bar, minimised by the window manager), it
// tells `lost`, is hidden, and shows again at its next show (on a native
// window made anew).
#pragma once

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include "app/platform/window_system.h"

namespace quillaro::app {

class ScreenSpace;

class CursorPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool permitsKeyboard READ permitsKeyboard WRITE setPermitsKeyboard)
public:
    CursorPanel(WindowSystem& windows, const QString& title,
                WindowSystem::Listing listing = WindowSystem::Listing::hidden);

    bool permitsKeyboard() const { return permitsKeyboard_; }
    void setPermitsKeyboard(bool permits);
    // A click gives the window the keyboard (the session windows' composer).
    void setKeyOnClick(bool keyOnClick) { keyOnClick_ = keyOnClick; }
    void setIgnoresMouse(bool ignores);
    bool ignoresMouse() const { return ignoresMouse_; }
    // The window's outer `margin` holds only the shadow its content draws
    // around the card: clicks there go through (WindowSystem).
    void setShadowMargin(int margin);
    // Clicks within `band` (the window's own pixels) are the window's even
    // where, cut without a compositor, it paints nothing (WindowSystem).
    void setInputBand(const QRegion& band);

    // The content view, filling the window; the old one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void removeContent() { setContent(nullptr); }

    // The frame in the placement rules' bottom-left space.
    void setFrame(const QRectF& frame, const ScreenSpace& space);
    // The window keeps the frame last set (the chip, which only the app
    // moves): a place or size that comes from elsewhere is put back.
    void setKeepsFrame(bool keeps) { keepsFrame_ = keeps; }
    QRectF frame(const ScreenSpace& space) const;
    // The window geometry of a frame, each edge rounded to whole pixels.
    static QRect geometryFor(const QRectF& frame, const ScreenSpace& space);
    // Hidden, it shows nothing on the way out (WindowSystem::aboutToHide).
    void setVisible(bool visible) override;

signals:
    // The window moved (by the user or by the app).
    void moved();
    // The window fades out and goes in `seconds`: its content may go its own way.
    void closing(double seconds);
    // Another program took the shown window from the screen; it is hidden
    // as soon as its owner has heard.
    void lost();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The native window was taken away: a new one, hidden, with the old one's settings.
    void makeNativeWindowAgain();
    void putBackFrame();
    void applyInputBand();

    WindowSystem& windows_;
    WindowSystem::Listing listing_;
    bool permitsKeyboard_ = false;
    bool keyOnClick_ = false;
    bool ignoresMouse_ = false;
    int shadowMargin_ = 0;
    QRegion inputBand_;
    bool keepsFrame_ = false;
    QRect frame_;       // the geometry last set
    int putBacks_ = 0;  // since then
    QPointer<QWidget> content_;
};

}  // namespace quillaro::app
