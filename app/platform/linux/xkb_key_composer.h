// The compose sequences of the user's locale (and their ~/.XCompose), as
// xkbcommon reads them: the same table the input method composes with.
#pragma once

#include <memory>

#include "app/platform/key_composer.h"

struct xkb_compose_state;

namespace quillaro::app {

class XkbKeyComposer : public KeyComposer {
public:
    XkbKeyComposer();
    ~XkbKeyComposer() override;

    Step feed(uint32_t keysym) override;
    void reset() override;

private:
    // None when no table could be read: every key then types as it is.
    xkb_compose_state* state_ = nullptr;
};

}  // namespace quillaro::app
