/*
 * Picks the one place a click on a chat leads to: resolve asks editor first, and turns to the
 * recorded host or the bare folder only for chats that no editor holds.
 */
#include "core/service/session_target.h"

#include "core/service/host_app.h"

namespace quillaro {

std::optional<std::string> SessionTarget::editor(const Session& session) {
    auto editorId = HostApp::editorId(session.agent());
    if (!editorId) return std::nullopt;
    std::string editor(*editorId);
    const bool antigravity = session.agent() == AgentKind::antigravity;
    if (antigravity && session.transcriptPath && session.transcriptPath->find("/.gemini/antigravity/") != std::string::npos)
        editor = antigravityApp;
    // An Antigravity chat hosted by, say, "code" fails the prefix test, so the id chosen above
    // stands; for the other agent with an editor, whatever host was recorded wins.
    if (session.hostApp && (!antigravity || session.hostApp->starts_with(antigravityApp))) return *session.hostApp;
    return editor;
}

SessionTarget SessionTarget::resolve(const Session& session) {
    if (auto app = editor(session)) {
        if (session.projectPath) return {OpenFolder{*session.projectPath, *app}};
        return {Activate{*app}};
    }
    if (session.hostApp) return {Activate{*session.hostApp}};
    if (session.projectPath) return {RevealFolder{*session.projectPath}};
    return {None{}};
}

}  // namespace quillaro
