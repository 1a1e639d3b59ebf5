/*
 * Converts an AvatarDefinition to and from JSON and checks a decoded one for broken references.
 * decode parses the text and reads the top-level keys; nested records, lists and name maps are
 * filled by the fromJSON overloads, whose bool results pass failure upward. encode goes the other
 * way through the toJSON overloads. The two sides share nothing but their key strings, so a new or
 * renamed field has to change in both. decode checks shape alone and doesn't call problems(), so a
 * caller that needs consistent content runs it afterwards.
 */
#include "core/avatar/avatar_definition.h"

#include "core/json/json_coding.h"

namespace quillaro {

using Def = AvatarDefinition;

// Decoding: one fromJSON per record, found by argument-dependent lookup from
// the generic readers of json_coding.h.
bool fromJSON(const JSONValue& v, Def::Primary& out) {
    return JSONObjectReader(v).required("width", out.width).required("height", out.height)
        .required("tipRoundness", out.tipRoundness).required("baseRoundness", out.baseRoundness).ok();
}
bool fromJSON(const JSONValue& v, Def::Node::Surface& out) {
    return JSONObjectReader(v).required("width", out.width).required("height", out.height).ok();
}
bool fromJSON(const JSONValue& v, Def::Node& out) {
    return JSONObjectReader(v).required("surface", out.surface).required("position", out.position).ok();
}
// Failure climbs from the innermost record: a surface without "width" fails its node, which fails
// "nodes", then this body, and finally the decode.
bool fromJSON(const JSONValue& v, Def::Body& out) {
    return JSONObjectReader(v).required("primary", out.primary).required("nodes", out.nodes).ok();
}
// Both keys may be absent, so {} decodes to a Colors with two empty optionals. That differs from a
// missing "colors" key, which leaves the enclosing optional itself empty, and operator== tells the
// two apart.
bool fromJSON(const JSONValue& v, Def::Colors& out) {
    return JSONObjectReader(v).optional("body", out.body).optional("eyes", out.eyes).ok();
}
bool fromJSON(const JSONValue& v, Def::Head& out) {
    return JSONObjectReader(v).required("x", out.x).required("y", out.y).required("z", out.z).ok();
}
bool fromJSON(const JSONValue& v, Def::Eye& out) {
    return JSONObjectReader(v).required("width", out.width).required("height", out.height)
        .required("x", out.x).required("y", out.y).required("angle", out.angle).ok();
}
bool fromJSON(const JSONValue& v, Def::Motion& out) {
    return JSONObjectReader(v).optional("eyes", out.eyes).optional("body", out.body).ok();
}
bool fromJSON(const JSONValue& v, Def::Expression::Eyes& out) {
    return JSONObjectReader(v).required("left", out.left).required("right", out.right).required("spacing", out.spacing).ok();
}
bool fromJSON(const JSONValue& v, Def::Expression& out) {
    return JSONObjectReader(v).required("head", out.head).required("eyes", out.eyes)
        .optional("motion", out.motion).optional("colors", out.colors).ok();
}
// The expression is kept as a plain name here; problems() later matches it against the expressions
// map. Any string is accepted for the transition, because words other than the listed ones mean
// smooth.
bool fromJSON(const JSONValue& v, Def::Step& out) {
    return JSONObjectReader(v).required("expression", out.expression).required("holdMs", out.holdMs)
        .required("transitionMs", out.transitionMs).optional("transition", out.transition).ok();
}
// A blink is all or nothing: the animation may omit it, but once present it needs all five keys,
// even when "enabled" is false.
bool fromJSON(const JSONValue& v, Def::Blink& out) {
    return JSONObjectReader(v).required("enabled", out.enabled).required("initialDelayMs", out.initialDelayMs)
        .required("minIntervalMs", out.minIntervalMs).required("maxIntervalMs", out.maxIntervalMs)
        .required("durationMs", out.durationMs).ok();
}
bool fromJSON(const JSONValue& v, Def::Metadata& out) {
    return JSONObjectReader(v).optional("label", out.label).optional("description", out.description)
        .optional("group", out.group).ok();
}
bool fromJSON(const JSONValue& v, Def::Animation& out) {
    return JSONObjectReader(v).required("steps", out.steps).optional("blink", out.blink)
        .optional("metadata", out.metadata).ok();
}

// An object of named records.
template <class T>
bool fromJSON(const JSONValue& v, std::map<std::string, T>& out) {
    // Null here means the value is not an object. An empty object passes and gives an empty map.
    const auto* members = v.objectPairs();
    if (!members) return false;
    // Entries gather in a local map, so a bad record halfway through leaves the caller's map as it
    // was.
    std::map<std::string, T> map;
    for (const auto& member : *members) {
        // A fresh item for each member keeps optionals set by one record from leaking into the
        // next.
        T item{};
        if (!fromJSON(member.value, item)) return false;
        // Assignment through operator[] lets a later member with the same key replace the earlier
        // one.
        map[member.key] = std::move(item);
    }
    out = std::move(map);
    return true;
}

JSONValue toJSON(const Def::Primary& p) {
    return JSONObjectBuilder().add("width", p.width).add("height", p.height)
        .add("tipRoundness", p.tipRoundness).add("baseRoundness", p.baseRoundness).build();
}
JSONValue toJSON(const Def::Node::Surface& s) {
    return JSONObjectBuilder().add("width", s.width).add("height", s.height).build();
}
JSONValue toJSON(const Def::Node& n) {
    return JSONObjectBuilder().add("surface", n.surface).add("position", n.position).build();
}
JSONValue toJSON(const Def::Body& b) {
    return JSONObjectBuilder().add("primary", b.primary).add("nodes", b.nodes).build();
}
JSONValue toJSON(const Def::Colors& c) { return JSONObjectBuilder().add("body", c.body).add("eyes", c.eyes).build(); }
JSONValue toJSON(const Def::Head& h) { return JSONObjectBuilder().add("x", h.x).add("y", h.y).add("z", h.z).build(); }
JSONValue toJSON(const Def::Eye& e) {
    return JSONObjectBuilder().add("width", e.width).add("height", e.height).add("x", e.x).add("y", e.y)
        .add("angle", e.angle).build();
}
JSONValue toJSON(const Def::Motion& m) { return JSONObjectBuilder().add("eyes", m.eyes).add("body", m.body).build(); }
JSONValue toJSON(const Def::Expression::Eyes& e) {
    return JSONObjectBuilder().add("left", e.left).add("right", e.right).add("spacing", e.spacing).build();
}
// Empty optionals go to the builder as they are and produce no key, so an expression without
// motion reads back without motion.
JSONValue toJSON(const Def::Expression& e) {
    return JSONObjectBuilder().add("head", e.head).add("eyes", e.eyes).add("motion", e.motion).add("colors", e.colors).build();
}
JSONValue toJSON(const Def::Step& s) {
    return JSONObjectBuilder().add("expression", s.expression).add("holdMs", s.holdMs)
        .add("transitionMs", s.transitionMs).add("transition", s.transition).build();
}
JSONValue toJSON(const Def::Blink& b) {
    return JSONObjectBuilder().add("enabled", b.enabled).add("initialDelayMs", b.initialDelayMs)
        .add("minIntervalMs", b.minIntervalMs).add("maxIntervalMs", b.maxIntervalMs).add("durationMs", b.durationMs).build();
}
JSONValue toJSON(const Def::Metadata& m) {
    return JSONObjectBuilder().add("label", m.label).add("description", m.description).add("group", m.group).build();
}
JSONValue toJSON(const Def::Animation& a) {
    return JSONObjectBuilder().add("steps", a.steps).add("blink", a.blink).add("metadata", a.metadata).build();
}
template <class T>
JSONValue toJSON(const std::map<std::string, T>& map) {
    // Starting from an object makes an empty map come out as {} and not null, which decode would
    // reject for the required "expressions" and "animations".
    JSONValue object = JSONValue::object();
    // std::map iterates in key order, so "wave" inserted before "idle" is still written after it.
    // A chosen order survives only in the separate expressionOrder and animationOrder lists.
    for (const auto& [key, value] : map) object.set(key, toJSON(value));
    return object;
}

Result<AvatarDefinition> AvatarDefinition::decode(std::string_view bytes) {
    auto json = JSONValue::parseData(bytes);
    // Malformed text returns the parser's own error unchanged; the messages below are for
    // well-formed JSON of the wrong shape.
    if (!json.ok()) return json.error();
    AvatarDefinition def;
    JSONObjectReader reader(*json);
    reader.optional("name", def.name).required("body", def.body).optional("colors", def.colors)
        .required("expressions", def.expressions).required("expressionOrder", def.expressionOrder)
        .required("animations", def.animations).required("animationOrder", def.animationOrder);
    // An empty failed key selects the "not a JSON object" message. Nested readers hand back only a
    // bool, so the key named is a top-level one: a node without "position" is reported as "body".
    // The partly filled def is dropped.
    if (!reader.ok())
        return Error{reader.failedKey().empty() ? "The avatar definition is not a JSON object."
                                                : "The avatar definition cannot be read at \"" + reader.failedKey() + "\"."};
    return def;
}

// Returns a JSON value, not text. Passing its serialized form to decode needs the required keys,
// which is why they are added even when their lists or maps are empty.
JSONValue AvatarDefinition::encode() const {
    return JSONObjectBuilder().add("name", name).add("body", body).add("colors", colors)
        .add("expressions", expressions).add("expressionOrder", expressionOrder)
        .add("animations", animations).add("animationOrder", animationOrder).build();
}

// Collects every finding instead of stopping at the first. A default-constructed definition yields
// exactly one text, for the missing "neutral", since it has no animations to check.
std::vector<std::string> AvatarDefinition::problems() const {
    std::vector<std::string> found;
    if (!expressions.contains("neutral")) found.push_back("There is no \"neutral\" expression.");
    for (const auto& [animationName, animation] : animations) {
        if (animation.steps.empty()) {
            found.push_back("Animation \"" + animationName + "\" has no steps.");
            continue;
        }
        // Reports per step, not per name: with expressions "neutral" and "happy", the steps
        // "happy", "gone", "gone" add two identical texts.
        for (const Step& step : animation.steps)
            if (!expressions.contains(step.expression))
                found.push_back("Animation \"" + animationName + "\" uses an expression that doesn't exist: \"" +
                                step.expression + "\".");
    }
    return found;
}

}  // namespace quillaro
