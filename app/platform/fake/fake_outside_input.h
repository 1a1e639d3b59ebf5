// A pointer watch for tests: the test sends the events.
#pragma once

#include "app/platform/outside_input.h"

namespace quillaro::app {

class FakeOutsideInput : public OutsideInput {
public:
    bool start() override {
        watching = available;
        return available;
    }
    void stop() override { watching = false; }
    std::optional<Cursor> cursor() const override { return cursorNow; }

    void send(Event event) {
        if (watching && onEvent) onEvent(event);
    }

    bool available = true;
    bool watching = false;
    std::optional<Cursor> cursorNow;
};

}  // namespace quillaro::app
