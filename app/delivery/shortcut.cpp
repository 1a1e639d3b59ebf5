/*
 * Carries one key combination between three forms: a key press, the text shown to the user, and
 * the stored JSON object. A press is reduced to a code, a mask of four modifiers and a label, and
 * everything shown later is worked out from those three values. The table of named keys is shared
 * by labelling, drawing and the caution, so a change to it alters all of them.
 */
#include "app/delivery/shortcut.h"

#include <QString>

#include <limits>

#include "app/platform/key_map.h"
#include "core/base/text.h"

namespace quillaro::app {

using quillaro::JSONValue;

namespace {

// A key with a label of its own, other than Space, types nothing in other programs.
bool isNamedKey(uint32_t keyCode) {
    return keyCode <= std::numeric_limits<uint16_t>::max() && keyCode != KeyMap::kSpace &&
           Shortcut::names().count(keyCode) > 0;
}

// Reads a member only when it is an integer from 0 to 4294967295. The range is checked before the
// cast, which would otherwise wrap: 4294967296 would come back as 0.
std::optional<uint32_t> uint32Member(const JSONValue& json, std::string_view key) {
    const JSONValue* member = json.get(key);
    auto number = member ? member->int64Value() : std::nullopt;
    if (!number || *number < 0 || *number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*number);
}

}  // namespace

Shortcut Shortcut::defaultShortcut() { return {KeyMap::kSpace, KeyMap::kControl | KeyMap::kOption, "Space"}; }

const std::map<uint32_t, std::string>& Shortcut::names() {
    static const std::map<uint32_t, std::string> table{
        {49, "Space"},  {36, "Return"}, {48, "Tab"},  {51, "Backspace"}, {117, "Delete"}, {123, "Left"},
        {124, "Right"}, {126, "Up"},    {125, "Down"}, {115, "Home"},     {119, "End"},    {116, "Page Up"},
        {121, "Page Down"}, {122, "F1"}, {120, "F2"}, {99, "F3"},  {118, "F4"},  {96, "F5"},   {97, "F6"},  {98, "F7"},
        {100, "F8"},    {101, "F9"},    {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},
        {113, "F15"},   {106, "F16"},   {64, "F17"},  {79, "F18"},  {80, "F19"},  {90, "F20"},
    };
    return table;
}

// Code 49 with control and option held gives "Ctrl", "Alt", "Space". The stored label is used only
// for a code the table lacks.
std::vector<std::string> Shortcut::keycaps() const {
    std::vector<std::string> caps;
    if (modifiers & KeyMap::kControl) caps.emplace_back("Ctrl");
    if (modifiers & KeyMap::kOption) caps.emplace_back("Alt");
    if (modifiers & KeyMap::kShift) caps.emplace_back("Shift");
    if (modifiers & KeyMap::kCommand) caps.emplace_back("Super");
    // A named key reads as its name, also where an earlier build stored its symbol.
    const auto named = names().find(keyCode);
    caps.push_back(named != names().end() ? named->second : keyLabel);
    return caps;
}

std::string Shortcut::label() const { return quillaro::joined(keycaps(), "+"); }

std::optional<std::string> Shortcut::caution() const {
    const bool command = modifiers & KeyMap::kCommand;
    const bool control = modifiers & KeyMap::kControl;
    const bool option = modifiers & KeyMap::kOption;
    // Shift alone counts as no modifier, since Shift with a letter still types. F5 passes without
    // a caution, while Space gets one because isNamedKey() leaves it out.
    if ((modifiers & ~KeyMap::kShift) == 0) {
        if (isNamedKey(keyCode)) return std::nullopt;
        return label() + " will stop typing that key in other apps while Quillaro is running.";
    }
    // Super+K is cautioned, with or without Shift; adding Alt or Ctrl lifts the caution.
    if (command && !control) {
        if (option) return std::nullopt;
        return "Other apps use " + label() + ". Quillaro will take it over everywhere.";
    }
    if (option && !command && !control) {
        if (isNamedKey(keyCode)) return std::nullopt;
        return label() + " normally types a special character. Quillaro will take it over.";
    }
    // Any combination that holds Ctrl ends here, the default shortcut among them.
    return std::nullopt;
}

std::optional<Shortcut> Shortcut::from(uint32_t keyCode, uint32_t modifiers, const std::string& characters) {
    if (keyCode == KeyMap::kEscape) return std::nullopt;
    // Other modifier bits are dropped, so they can't make two equal shortcuts compare as
    // different.
    modifiers &= KeyMap::kCommand | KeyMap::kShift | KeyMap::kOption | KeyMap::kControl;
    std::string label;
    // The table wins over the typed characters, which for Space or Return would trim to nothing. A
    // key typing "k" is labelled "K".
    if (auto named = names().find(keyCode); named != names().end()) label = named->second;
    else label = QString::fromStdString(characters).trimmed().toUpper().toStdString();
    // A key with neither a name nor visible characters still needs a label: code 200 becomes "Key
    // 200".
    if (label.empty()) label = "Key " + std::to_string(keyCode);
    return Shortcut{keyCode, modifiers, label};
}

JSONValue Shortcut::toJSON() const {
    return JSONValue::object({{"keyCode", JSONValue::integer(keyCode)},
                              {"modifiers", JSONValue::integer(modifiers)},
                              {"keyLabel", JSONValue::string(keyLabel)}});
}

std::optional<Shortcut> Shortcut::fromJSON(const JSONValue& json) {
    auto keyCode = uint32Member(json, "keyCode");
    auto modifiers = uint32Member(json, "modifiers");
    const JSONValue* label = json.get("keyLabel");
    if (!keyCode || !modifiers || !label || !label->stringValue()) return std::nullopt;
    return Shortcut{*keyCode, *modifiers, *label->stringValue()};
}

}  // namespace quillaro::app
