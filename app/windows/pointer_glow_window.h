// PointerGlowWindow: the halo around the pointer's arrow, in a window of its
// own that never takes a click. It shows while an alert flashes or the popup
// opens; its owner lights and dims it and the view it hosts follows. The
// window and its view are made once and kept between glows, and the arrow's
// picture is taken again only once the display has shown another cursor.
#pragma once

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <optional>

#include "app/platform/platform.h"
#include "app/windows/cursor_panel.h"

namespace quillaro::app {

class PointerGlowView;

class PointerGlowWindow {
public:
    explicit PointerGlowWindow(Platform& platform);
    ~PointerGlowWindow();
    PointerGlowWindow(const PointerGlowWindow&) = delete;
    PointerGlowWindow& operator=(const PointerGlowWindow&) = delete;

    // Shows the glow, lit, around the arrow where the pointer is now: its
    // first frame is already springing up.
    void show(const QColor& color);
    void hide();
    // Makes the window and its view for the first glow, and shows them once,
    // unlit and beyond every screen, so that its show finds them ready.
    void warm();

    bool lit() const { return lit_; }
    void setLit(bool lit);
    QColor color() const { return color_; }
    CursorPanel* panel() const { return panel_; }

private:
    // The arrow's picture at the display's ratio, as last taken.
    struct Arrow {
        OutsideInput::Cursor cursor;
        qreal ratio = 0;
        uint64_t changes = 0;
    };
    const OutsideInput::Cursor& arrow();
    void makePanel();

    Platform& platform_;
    QPointer<CursorPanel> panel_;
    QPointer<PointerGlowView> view_;
    std::optional<Arrow> arrow_;
    bool lit_ = false;
    QColor color_;
};

}  // namespace quillaro::app
