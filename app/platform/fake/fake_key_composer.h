// Compose sequences for tests: the dead circumflex before a vowel, as a
// French keyboard types "ê"; a dead key before anything else is dropped.
#pragma once

#include <xkbcommon/xkbcommon-keysyms.h>

#include "app/platform/key_composer.h"

namespace quillaro::app {

class FakeKeyComposer : public KeyComposer {
public:
    Step feed(uint32_t keysym) override {
        if (!pending_) {
            pending_ = keysym == XKB_KEY_dead_circumflex;
            return {pending_ ? Step::Kind::pending : Step::Kind::key, {}};
        }
        pending_ = false;
        const QString vowels = QStringLiteral("aeiou"), capped = QStringLiteral("âêîôû");
        const qsizetype at = keysym < 0x80 ? vowels.indexOf(QChar(char16_t(keysym))) : -1;
        if (at < 0) return {};
        return {Step::Kind::composed, capped.mid(at, 1)};
    }
    void reset() override { pending_ = false; }

private:
    bool pending_ = false;
};

}  // namespace quillaro::app
