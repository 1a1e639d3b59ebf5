// PointerGlowWindow: the halo around the pointer's arrow, in a window of its
// own that never takes a click. It shows while an alert flashes or the popup
// opens; its owner lights and dims it and the view it hosts follows.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>

#include "app/platform/platform.h"
#include "app/windows/cursor_panel.h"

namespace quillaro::app {

class PointerGlowWindow {
public:
    // The glow's view around this picture of the arrow.
    using ViewFactory = std::function<QWidget*(const QImage& cursor)>;

    PointerGlowWindow(Platform& platform, ViewFactory view);
    ~PointerGlowWindow();
    PointerGlowWindow(const PointerGlowWindow&) = delete;
    PointerGlowWindow& operator=(const PointerGlowWindow&) = delete;

    // Shows the glow, lit, around the arrow where the pointer is now: its
    // first frame is already springing up.
    void show(const QColor& color);
    void hide();
    // Makes the window, hidden, for the first glow.
    void warm();

    bool lit() const { return lit_; }
    void setLit(bool lit) { lit_ = lit; }
    QColor color() const { return color_; }
    CursorPanel* panel() const { return panel_; }

private:
    void makePanel();

    Platform& platform_;
    ViewFactory view_;
    QPointer<CursorPanel> panel_;
    bool lit_ = false;
    QColor color_;
};

}  // namespace quillaro::app
