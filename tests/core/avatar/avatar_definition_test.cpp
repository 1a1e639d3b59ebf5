/*
 * Tests how avatar JSON becomes an AvatarDefinition, which faults its problems() list reports, and
 * when the loader gives up a file for the built-in definition. The texts are put together from
 * string helpers: a face and a step are fragments that a test wraps in its own keys and passes to
 * document(), so a case differs from a good document only in the part it is about. Decoding and
 * problems() are separate stages: a text can decode and still have problems. The loader tests
 * depend on both, since a file that fails at either stage is replaced as a whole.
 */
#include <gtest/gtest.h>

#include "core/avatar/avatar_definition.h"
#include "core/avatar/avatar_library.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;

// Raw JSON, pasted unquoted into face() for both eyes, so it must stay a complete object.
const char* kEye = R"({"width":20,"height":50,"x":0,"y":-7,"angle":0})";

// Gives only the value of an expression; the caller writes the name and colon before it, as in
// {"neutral":<face>}.
std::string face() {
    return std::string(R"({"head":{"x":0,"y":0,"z":0},"eyes":{"left":)") + kEye + R"(,"right":)" + kEye +
           R"(,"spacing":35},"perspective":1})";
}

// A minimal document: only the required keys, with `animations` and `expressions` as given.
std::string document(const std::string& expressions, const std::string& animations,
                     const std::string& nodes = "[]") {
    // The arguments are pasted in as they are, so each must be whole JSON: objects for expressions
    // and animations, an array for nodes. Both order lists stay empty even when names are defined,
    // and problems() doesn't report that.
    return R"({"body":{"primary":{"width":250,"height":265,"tipRoundness":0.55,"baseRoundness":0.45},"nodes":)" + nodes +
           R"(},"expressions":)" + expressions + R"(,"expressionOrder":[],"animations":)" + animations +
           R"(,"animationOrder":[]})";
}

// The hold is text, not a number, so that a case can pass 2300.0 or a quoted "2300" and test how
// it is read. Whatever goes in extra lands just before the closing brace and needs its own leading
// comma.
std::string step(const std::string& expression, const std::string& hold = "2300", const std::string& extra = "") {
    return R"({"expression":")" + expression + R"(","holdMs":)" + hold + R"(,"transitionMs":500)" + extra + "}";
}

// Keys left out must come back as empty optionals, not as filled-in defaults, and their absence
// must not count as a problem.
TEST(AvatarDefinitionTest, MinimalDocumentDecodesWithAbsentOptionals) {
    auto def = AvatarDefinition::decode(document(R"({"neutral":)" + face() + "}", R"({"idle":{"steps":[)" + step("neutral") + "]}}"));
    ASSERT_TRUE(def.ok()) << def.error().message;
    EXPECT_FALSE(def->name);
    EXPECT_FALSE(def->colors);
    EXPECT_TRUE(def->body.nodes.empty());
    EXPECT_FALSE(def->expressions.at("neutral").motion);
    EXPECT_FALSE(def->expressions.at("neutral").colors);
    EXPECT_FALSE(def->animations.at("idle").blink);
    EXPECT_FALSE(def->animations.at("idle").steps[0].transition);
    EXPECT_TRUE(def->problems().empty());
}

TEST(AvatarDefinitionTest, DecodingRules) {
    std::string faces = R"({"neutral":)" + face() + "}";
    struct Case { std::string name; std::string text; bool decodes; };
    // Each row bends one rule. Null counts as absent for an optional key, and unknown keys are
    // skipped, but a value of the wrong type or a missing required key fails the whole document:
    // "nodes" and "animationOrder" must be there even when they would be empty.
    const Case cases[] = {
        {"integer and fractional hold", document(faces, R"({"a":{"steps":[)" + step("neutral", "2300.0") + "]}}"), true},
        {"null transition", document(faces, R"({"a":{"steps":[)" + step("neutral", "1", R"(,"transition":null)") + "]}}"), true},
        {"unknown keys ignored", document(faces, R"({"a":{"playbackMode":"loop","x":[1],"steps":[)" + step("neutral") + "]}}"), true},
        {"hold as a string", document(faces, R"({"a":{"steps":[)" + step("neutral", "\"2300\"") + "]}}"), false},
        {"enabled as a number",
         document(faces, R"({"a":{"steps":[)" + step("neutral") +
                             R"(],"blink":{"enabled":1,"initialDelayMs":1,"minIntervalMs":1,"maxIntervalMs":1,"durationMs":1}}})"),
         false},
        {"body without nodes",
         R"({"body":{"primary":{"width":1,"height":1,"tipRoundness":0,"baseRoundness":0}},"expressions":{},"expressionOrder":[],"animations":{},"animationOrder":[]})",
         false},
        {"missing animationOrder", R"({"body":{"primary":{"width":1,"height":1,"tipRoundness":0,"baseRoundness":0},"nodes":[]},"expressions":{},"expressionOrder":[],"animations":{}})", false},
        {"not an object", "[]", false},
        {"not JSON", "{", false},
    };
    // The case name is printed on failure, as the loop would otherwise not tell which text went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(AvatarDefinition::decode(c.text).ok(), c.decodes) << c.name;

    // 2300 and 2300.0 must give equal definitions, so the way a number is spelled leaves no trace
    // in the decoded value.
    auto a = AvatarDefinition::decode(document(faces, R"({"a":{"steps":[)" + step("neutral", "2300") + "]}}"));
    auto b = AvatarDefinition::decode(document(faces, R"({"a":{"steps":[)" + step("neutral", "2300.0") + "]}}"));
    EXPECT_EQ(*a, *b);
}

TEST(AvatarDefinitionTest, Problems) {
    std::string faces = R"({"neutral":)" + face() + R"(,"happy":)" + face() + "}";
    // A document without "neutral" still decodes; the lack shows up only in problems().
    auto noNeutral = AvatarDefinition::decode(document(R"({"happy":)" + face() + "}", R"({"a":{"steps":[)" + step("happy") + "]}}"));
    EXPECT_EQ(noNeutral->problems(), std::vector<std::string>{"There is no \"neutral\" expression."});

    // Three rules in one document: two steps naming "gone" give two entries, as repeats aren't
    // merged; an animation with no steps decodes but is reported; and names are matched by case,
    // so "Neutral" doesn't find "neutral". The expected list also fixes the order: by animation,
    // then by step.
    auto missingTwice = AvatarDefinition::decode(document(
        faces, R"({"a":{"steps":[)" + step("happy") + "," + step("gone") + "," + step("gone") + R"(]},"b":{"steps":[]},"c":{"steps":[)" +
                   step("Neutral") + "]}}"));
    EXPECT_EQ(missingTwice->problems(), (std::vector<std::string>{
                                            "Animation \"a\" uses an expression that doesn't exist: \"gone\".",
                                            "Animation \"a\" uses an expression that doesn't exist: \"gone\".",
                                            "Animation \"b\" has no steps.",
                                            "Animation \"c\" uses an expression that doesn't exist: \"Neutral\".",
                                        }));
}

// The counts and names here are tied to the built-in JSON, so adding or removing a face or
// animation there means changing them too.
TEST(AvatarLibraryTest, BuiltInDefinitionIsComplete) {
    auto def = AvatarDefinition::decode(DefaultAvatar::json);
    ASSERT_TRUE(def.ok());
    EXPECT_TRUE(def->problems().empty());
    EXPECT_EQ(def->name, "Quillaro");
    EXPECT_EQ(def->expressions.size(), 28u);
    EXPECT_EQ(def->expressionOrder.size(), 28u);
    EXPECT_EQ(def->animations.size(), 23u);
    EXPECT_EQ(def->animationOrder.size(), 23u);
    EXPECT_EQ(def->animationOrder.front(), "sleeping");
    EXPECT_EQ(def->animationOrder.back(), "celebrate");
    // Equal sizes alone wouldn't show that list and map agree, so each ordered name is looked up
    // as well.
    for (const auto& name : def->expressionOrder) EXPECT_TRUE(def->expressions.contains(name)) << name;
    // An animation's label must repeat its key, and its steps may name only expressions that
    // exist.
    for (const auto& [name, animation] : def->animations) {
        EXPECT_EQ(animation.metadata->label, name);
        for (const auto& s : animation.steps) EXPECT_TRUE(def->expressions.contains(s.expression)) << name;
    }
    const auto& brows = def->expressions.at("angry-brows");
    EXPECT_EQ(brows.colors->body, "#ba3636");
    EXPECT_EQ(brows.motion->body, "shake");
    // Two expressions under different names are expected to have exactly the same eyes.
    EXPECT_EQ(def->expressions.at("uneasy-left").eyes, def->expressions.at("curious-left").eyes);
    EXPECT_DOUBLE_EQ(def->body.nodes.at(0).position.at(0), -9.18);
    EXPECT_EQ(def->animations.at("thinking").steps.size(), 5u);
    EXPECT_EQ(def->animations.at("searching").steps.size(), 6u);
}

TEST(AvatarLibraryTest, LoaderFallsBackToTheBuiltInDefinition) {
    TempDir dir;
    // With no path the loader gives the built-in definition, which serves as the yardstick for the
    // fallbacks below.
    AvatarDefinition builtIn = AvatarLibrary::load(std::nullopt);
    EXPECT_EQ(AvatarLibrary::load(dir / "missing.json"), builtIn);
    EXPECT_EQ(AvatarLibrary::load(dir.path()), builtIn);  // a folder

    std::string faces = R"({"neutral":)" + face() + "}";
    // The first two texts fail to decode; the last two decode but have problems. In
    // "bad-step.json" animation "a" is sound and only "b" names a missing face, yet the whole file
    // is refused rather than "b" alone being dropped.
    const std::pair<const char*, std::string> bad[] = {
        {"syntax.json", "{\"body\":"},
        {"no-order.json", R"({"body":{"primary":{"width":1,"height":1,"tipRoundness":0,"baseRoundness":0},"nodes":[]},"expressions":{},"expressionOrder":[],"animations":{}})"},
        {"no-neutral.json", document(R"({"happy":)" + face() + "}", R"({"a":{"steps":[)" + step("happy") + "]}}")},
        {"bad-step.json", document(faces, R"({"a":{"steps":[)" + step("neutral") + R"(]},"b":{"steps":[)" + step("gone") + "]}}")},
    };
    for (const auto& [file, text] : bad) {
        writeTextFile(dir / file, text);
        EXPECT_EQ(AvatarLibrary::load(dir / file), builtIn) << file;
    }

    std::string valid = document(faces, R"({"idle":{"steps":[)" + step("neutral") + "]}}");
    writeTextFile(dir / "avatar.json", valid);
    AvatarDefinition used = AvatarLibrary::load(dir / "avatar.json");
    // A good file replaces the built-in definition and isn't merged with it: one animation is
    // left, not the built-in 23.
    EXPECT_EQ(used, *AvatarDefinition::decode(valid));
    EXPECT_EQ(used.animations.size(), 1u);
}

}  // namespace
}  // namespace quillaro
