/*
 * Looks for a title in two passes over the events, so a recorded title wins even when it stands
 * after the user's messages. The transcript is read once, through the function passed in.
 */
#include "core/records/title_resolver.h"

#include "core/records/clip.h"

namespace quillaro::TitleResolver {

namespace {
constexpr size_t kTitleLength = 80;
}

std::optional<std::string> title(AgentKind agent, const std::optional<std::string>& transcriptPath,
                                 const ReadTranscript& read) {
    if (!transcriptPath) return std::nullopt;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    if (!std::filesystem::exists(*transcriptPath, error)) return std::nullopt;

    const TranscriptRead transcript = read(agent, *transcriptPath);
    for (const TranscriptEvent& event : transcript.events)
        if (const auto* recorded = event.as<TranscriptEvent::Title>(); recorded && !recorded->text.empty())
            return recorded->text;
    // A message that gives no title is passed over and the next one tried.
    for (const TranscriptEvent& event : transcript.events)
        if (const auto* user = event.as<TranscriptEvent::User>())
            if (auto title = fromMessage(user->text)) return title;
    return std::nullopt;
}

std::optional<std::string> fromMessage(std::string_view message) {
    // The agent's own insertions (slash commands, reminders) begin with a tag.
    if (message.starts_with('<')) return std::nullopt;
    // Each line feed becomes one space before clipping, so the limit applies to the joined line.
    std::string oneLine(message);
    for (char& c : oneLine)
        if (c == '\n') c = ' ';
    return clip(oneLine, kTitleLength);
}

}  // namespace quillaro::TitleResolver
