#include "core/connections/toml_document.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace quillaro {
namespace {

// What features.codex_hooks reads as in each text, as Codex reads it:
// true, false, absent (Codex's default) or a text Codex refuses.
TEST(TOMLDocumentTest, ReadsTheHookSwitchAsCodexDoes) {
    enum class Reads { on, off, absent, refused };
    struct Row { const char* text; Reads expected; };
    const Row rows[] = {
        {"[features]\ncodex_hooks = true # on\n", Reads::on},
        {"[features]\ncodex_hooks = false\n", Reads::off},
        {"[ features ]\r\n\tcodex_hooks\t=\tfalse\r\n", Reads::off},
        {"[\"features\"]\ncodex_hooks = false\n", Reads::off},
        {"['features']\n\"codex_hooks\" = false\n", Reads::off},
        {"[features]\n\"codex\\u005fhooks\" = false\n", Reads::off},
        {"features.codex_hooks = false\n", Reads::off},
        {"features . \"codex_hooks\" = false\n", Reads::off},
        {"features = { codex_hooks = false, other = 1 }\n", Reads::off},
        {"model = \"o3\"\nfeatures = {codex_hooks = true}\n", Reads::on},
        // Keys of another table, or a key with a dot in its quoted name.
        {"[features]\ncodex_hooks = false\n[[profiles]]\ncodex_hooks = true\n", Reads::off},
        {"[features]\n[[profiles.list]]\ncodex_hooks = false\n", Reads::absent},
        {"[features.more]\ncodex_hooks = false\n", Reads::absent},
        {"\"features.codex_hooks\" = false\n", Reads::absent},
        {"codex_hooks = false\n[features]\n", Reads::absent},
        // Strings and comments are not keys.
        {"[features]\nnote = \"\"\"\ncodex_hooks = false\n\"\"\"\ncodex_hooks = true\n", Reads::on},
        {"[features]\nnote = '''\n[other]\n'''\ncodex_hooks = false\n", Reads::off},
        {"[features]\nnote = \"#\" # codex_hooks = false\ncodex_hooks = true\n", Reads::on},
        {"[features]\n# codex_hooks = false\n", Reads::absent},
        {"", Reads::absent},
        {"[tui]\nnotifications = [\"a\", # one\n  \"b\",\n]\nwhen = 1979-05-27 07:32:00Z\nn = 1_000\nx = -inf\n"
         "[features]\ncodex_hooks = false\n",
         Reads::off},
        // TOML 1.1, each checked with the real Codex 0.171: inline tables over
        // lines with comments and a last comma, \e and \xHH, times without
        // seconds, a leading byte order mark.
        {"features = {\n  codex_hooks = false, # off\n  other = 1,\n}\n", Reads::off},
        {"x = \"\\e[1m\\x41\\xe9\"\n[features]\ncodex_hooks = false\n", Reads::off},
        {"a = 07:32\nb = 1979-05-27T07:32Z\nc = 1979-05-27 07:32\nd = 1979-05-27T07:32-07:00\n"
         "[features]\ncodex_hooks = false\n",
         Reads::off},
        {"\xEF\xBB\xBF[features]\ncodex_hooks = false\n", Reads::off},
        // Texts that are not TOML: Codex does not start.
        {"x = { a = 1,, }\n", Reads::refused},
        {"x = { , }\n", Reads::refused},
        {"x = 07:32.5\n", Reads::refused},
        {"x = \"\\x4\"\n", Reads::refused},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[features]\n", Reads::refused},
        {"[features]\ncodex_hooks = false\ncodex_hooks = true\n", Reads::refused},
        {"[features]\ncodex_hooks = true\n[features]\n", Reads::refused},
        {"features.codex_hooks = true\n[features]\n", Reads::refused},
        {"[features]\ncodex_hooks = True\n", Reads::refused},
        {"[features]\ncodex_hooks = true false\n", Reads::refused},
        {"[features\ncodex_hooks = true\n", Reads::refused},
        {"[features]\nnote = \"\"\"\ncodex_hooks = false\n", Reads::refused},
        {"features = { codex_hooks = true }\n[features]\n", Reads::refused},
        {"[a.b.c]\n[a]\nb.d = 1\n", Reads::refused},
        {"x = [1, 2\n", Reads::refused},
        {"x = 07\n", Reads::refused},
        {"x = \"\\q\"\n", Reads::refused},
        {"x = 1\ry = 2\n", Reads::refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto document = TOMLDocument::parse(row.text);
        if (row.expected == Reads::refused) {
            ASSERT_FALSE(document.ok());
            EXPECT_TRUE(document.error().message.starts_with("line ")) << document.error().message;
            continue;
        }
        ASSERT_TRUE(document.ok()) << document.error().message;
        EXPECT_EQ(document->switchAt({"features", "codex_hooks"}), row.expected == Reads::absent ? TOMLDocument::Switch::missing
                                                                   : row.expected == Reads::on ? TOMLDocument::Switch::on
                                                                                               : TOMLDocument::Switch::off);
    }
}

TEST(TOMLDocumentTest, AValueOfAnotherKindIsNoSwitch) {
    for (const char* value : {"\"true\"", "1", "[true]", "{ on = true }", "1979-05-27"}) {
        auto document = TOMLDocument::parse(std::string("[features]\nhooks = ") + value + "\n");
        ASSERT_TRUE(document.ok()) << value;
        EXPECT_EQ(document->switchAt({"features", "hooks"}), TOMLDocument::Switch::notABoolean) << value;
        EXPECT_EQ(document->switchAt({"features", "hooks", "x"}), TOMLDocument::Switch::missing) << value;
    }
}

// A dotted key or header has at most 128 parts, as values nest at most 128
// deep; within those bounds a document can still be thousands of tables
// deep (inline tables of long dotted keys), and is made and freed without
// recursion: here on a thread with a small stack.
TEST(TOMLDocumentTest, DeepDocumentsAreBoundedAndFreedWithoutRecursion) {
    auto dotted = [](size_t parts) {
        std::string key = "a";
        for (size_t i = 1; i < parts; ++i) key += ".a";
        return key;
    };
    for (const std::string& text : {dotted(300'000) + " = true\n", "[" + dotted(129) + "]\n"}) {
        auto document = TOMLDocument::parse(text);
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().message, "line 1: a key has more than 128 parts");
    }
    EXPECT_TRUE(TOMLDocument::parse("[" + dotted(128) + "]\n").ok());

    std::string deep = "[features]\nhooks = false\nx = ";
    for (int level = 0; level < 120; ++level) deep += "{ " + dotted(128) + " = ";
    deep += "1" + std::string(120, '}') + "\n";
    std::optional<TOMLDocument::Switch> read;
    std::string error;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    struct Work {
        const std::string* text;
        std::optional<TOMLDocument::Switch>* read;
        std::string* error;
    } work{&deep, &read, &error};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto& w = *static_cast<Work*>(argument);
                      auto document = TOMLDocument::parse(*w.text);
                      if (document) *w.read = document->switchAt({"features", "hooks"});
                      else *w.error = document.error().message;
                      return nullptr;
                  },
                  &work),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(error, "");
    EXPECT_EQ(read, TOMLDocument::Switch::off);
}

TEST(TOMLDocumentTest, ErrorsNameTheLine) {
    auto twice = TOMLDocument::parse("[features]\ncodex_hooks = true\n\n[features]\n");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().message, "line 4: the table [features] is defined twice");
    EXPECT_FALSE(TOMLDocument::parse("a = \"\xff\"\n").ok());
    EXPECT_FALSE(TOMLDocument::parse("x = " + std::string(10'000, '[')).ok());
}


}  // namespace
}  // namespace quillaro
