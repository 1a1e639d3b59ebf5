#include "app/delivery/typed_key.h"

#include <QKeyEvent>
#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/platform/global_keys.h"
#include "app/platform/key_map.h"

namespace quillaro::app {

std::optional<TypedKey> typedKey(const GlobalKeys& keys, const QKeyEvent& key) {
    const std::vector<uint32_t> levels = keys.levelsOf(key.nativeScanCode(), key.nativeModifiers());
    if (!levels.empty()) {
        const auto code = KeyMap::keyCodeOfKey(key.nativeScanCode(), levels);
        if (!code) return std::nullopt;
        return TypedKey{*code, KeyMap::characterOf(levels.front())};
    }
    // A key without a hardware code (one a test made up): its keysym or Qt key.
    auto code = KeyMap::keyCodeOfKeysym(key.nativeVirtualKey());
    if (!code) code = KeyMap::keyCodeOfQtKey(key.key());
    if (!code) return std::nullopt;
    // What the key types without modifiers: Ctrl turns a letter's text into a control character.
    const int qtKey = key.key();
    const QString characters = qtKey >= 0x20 && qtKey < 0x7f ? QString(QChar(qtKey)) : key.text();
    return TypedKey{*code, characters.toLower().toStdString()};
}

std::optional<int> digitOf(uint32_t keyCode) {
    const auto* digit = std::find(std::begin(KeyMap::kDigits), std::end(KeyMap::kDigits), keyCode);
    if (digit == std::end(KeyMap::kDigits)) return std::nullopt;
    return int(digit - std::begin(KeyMap::kDigits)) + 1;
}

std::optional<int> typedDigit(const GlobalKeys& keys, const QKeyEvent& key) {
    const auto typed = typedKey(keys, key);
    return typed ? digitOf(typed->keyCode) : std::nullopt;
}

}  // namespace quillaro::app
