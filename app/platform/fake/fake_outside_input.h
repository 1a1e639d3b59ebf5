// A pointer watch for tests: the test sends the events and changes the cursor.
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
    std::optional<Cursor> cursor() override {
        ++cursorsTaken;
        return cursorNow;
    }
    uint64_t cursorChanges() const override { return changes; }

    void send(Event event) {
        if (watching && onEvent) onEvent(event);
    }
    // The display shows another cursor and says so.
    void changeCursor(std::optional<Cursor> cursor) {
        cursorNow = std::move(cursor);
        ++changes;
    }

    bool available = true;
    bool watching = false;
    std::optional<Cursor> cursorNow;
    uint64_t changes = 0;
    int cursorsTaken = 0;
};

}  // namespace quillaro::app
