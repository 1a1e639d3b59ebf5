// AvatarDefinition: the mascot as data — body, base colours, named faces
// ("expressions") and named looping animations. Lengths are in the
// definition's drawing units, times in milliseconds.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/json/json_value.h"

namespace quillaro {

struct AvatarDefinition {
    struct Primary {
        double width = 0, height = 0, tipRoundness = 0, baseRoundness = 0;
        bool operator==(const Primary&) const = default;
    };
    struct Node {
        struct Surface {
            double width = 0, height = 0;
            bool operator==(const Surface&) const = default;
        };
        Surface surface;
        std::vector<double> position;  // x, y, z
        bool operator==(const Node&) const = default;
    };
    struct Body {
        Primary primary;
        std::vector<Node> nodes;
        bool operator==(const Body&) const = default;
    };
    struct Colors {
        std::optional<std::string> body;  // "#rrggbb"
        std::optional<std::string> eyes;
        bool operator==(const Colors&) const = default;
    };
    struct Head {
        double x = 0, y = 0, z = 0;
        bool operator==(const Head&) const = default;
    };
    struct Eye {
        double width = 0, height = 0, x = 0, y = 0, angle = 0;  // angle in degrees
        bool operator==(const Eye&) const = default;
    };
    struct Motion {
        std::optional<std::string> eyes;  // "shake"
        std::optional<std::string> body;  // "shake" or "slowDrift"
        bool operator==(const Motion&) const = default;
    };
    struct Expression {
        struct Eyes {
            Eye left, right;
            double spacing = 0;
            bool operator==(const Eyes&) const = default;
        };
        Head head;
        Eyes eyes;
        std::optional<Motion> motion;
        std::optional<Colors> colors;
        bool operator==(const Expression&) const = default;
    };
    struct Step {
        std::string expression;
        double holdMs = 0, transitionMs = 0;
        std::optional<std::string> transition;  // "linear", "snap", else smooth
        bool operator==(const Step&) const = default;
    };
    struct Blink {
        bool enabled = false;
        double initialDelayMs = 0, minIntervalMs = 0, maxIntervalMs = 0, durationMs = 0;
        bool operator==(const Blink&) const = default;
    };
    struct Metadata {
        std::optional<std::string> label, description, group;
        bool operator==(const Metadata&) const = default;
    };
    struct Animation {
        std::vector<Step> steps;
        std::optional<Blink> blink;
        std::optional<Metadata> metadata;
        bool operator==(const Animation&) const = default;
    };

    std::optional<std::string> name;
    Body body;
    std::optional<Colors> colors;
    std::map<std::string, Expression> expressions;
    std::vector<std::string> expressionOrder;
    std::map<std::string, Animation> animations;
    std::vector<std::string> animationOrder;

    bool operator==(const AvatarDefinition&) const = default;

    // Reads a definition from the bytes of a JSON text. A missing or null
    // required key, or any value of the wrong type, fails the whole document.
    static Result<AvatarDefinition> decode(std::string_view bytes);
    // The definition with the same keys; absent optionals are left out.
    JSONValue encode() const;

    // One text per problem; empty for a definition that may be used.
    std::vector<std::string> problems() const;
};

}  // namespace quillaro
