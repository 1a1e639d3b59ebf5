// OutsideClicks: when a click in another program closes the popup. A plain
// left click (press, release) or any other button closes it; a press, drag
// and release there (selecting text, moving a window) leaves it open.
#pragma once

#include "app/platform/outside_input.h"

namespace quillaro::app {

class OutsideClicks {
public:
    // True when this event closes the popup.
    bool closes(OutsideInput::Event event) {
        switch (event) {
            case OutsideInput::Event::leftDrag:
                if (press_) drag_ = true;
                return false;
            case OutsideInput::Event::leftDown:
                press_ = true;
                drag_ = false;
                return false;
            case OutsideInput::Event::leftUp: {
                const bool click = press_ && !drag_;
                reset();
                return click;
            }
            case OutsideInput::Event::otherDown: return true;
        }
        return false;
    }
    void reset() { press_ = drag_ = false; }

private:
    bool press_ = false;
    bool drag_ = false;
};

}  // namespace quillaro::app
