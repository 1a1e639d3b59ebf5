// SessionTarget: where a click on a chat should go: the editor that holds it
// (with its project folder), the application it runs in, or the folder
// itself. Applications are named by desktop-entry id, as HostApp names them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/model/session.h"

namespace quillaro {

struct SessionTarget {
    struct Activate {
        std::string bundleId;  // bring this application forward
        bool operator==(const Activate&) const = default;
    };
    struct OpenFolder {
        std::string path;   // the chat's project folder…
        std::string inApp;  // …opened in this editor application
        bool operator==(const OpenFolder&) const = default;
    };
    struct RevealFolder {
        std::string path;  // shown in the file browser
        bool operator==(const RevealFolder&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    std::variant<Activate, OpenFolder, RevealFolder, None> value = None{};

    bool operator==(const SessionTarget&) const = default;

    // The Antigravity application that keeps its own chats under
    // "/.gemini/antigravity/"; on Linux the same application as the editor.
    static constexpr std::string_view antigravityApp = "antigravity";

    // The editor that holds the chat: Cursor's and Antigravity's chats only;
    // a recorded host wins (for Antigravity, only an Antigravity one).
    static std::optional<std::string> editor(const Session& session);

    // First match: editor and folder, editor alone, recorded host, folder.
    static SessionTarget resolve(const Session& session);
};

}  // namespace quillaro
