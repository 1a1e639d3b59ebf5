#include "core/records/antigravity_steps.h"

#include "core/base/iso8601.h"
#include "core/base/text.h"
#include "core/model/tool_describer.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "core/records/transcript_parsing.h"
#include "core/records/file_slice.h"

namespace quillaro::AntigravityTranscript {
namespace {

constexpr std::string_view kOpenTag = "<USER_REQUEST>";
constexpr std::string_view kCloseTag = "</USER_REQUEST>";

std::filesystem::path expandedPath(const std::string& path) {
    if (path == "~") return QuillaroPaths::userHome();
    if (path.starts_with("~/")) return QuillaroPaths::userHome() / path.substr(2);
    return path;
}

// The words between the first opening tag and the first closing tag after
// it; the whole content when the tags are not both there.
std::string userRequest(std::string_view content) {
    size_t open = content.find(kOpenTag);
    if (open != std::string_view::npos) {
        size_t begin = open + kOpenTag.size();
        size_t close = content.find(kCloseTag, begin);
        if (close != std::string_view::npos) return std::string(trimmed(content.substr(begin, close - begin)));
    }
    return std::string(trimmed(content));
}

std::optional<AntigravityStep> stepOf(const JSONValue& record, std::optional<int64_t> after) {
    const JSONValue* indexValue = record.get("step_index");
    auto index = indexValue ? indexValue->int64Value() : std::nullopt;
    if (!index || (after ? *index <= *after : *index < 0)) return std::nullopt;
    auto type = stringMember(record, "type");
    if (!type) return std::nullopt;

    AntigravityStep step;
    step.index = *index;
    if (auto stamp = stringMember(record, "created_at"))
        step.time = parseInternetDateTime(*stamp, FractionalSeconds::forbidden);
    auto content = stringMember(record, "content");

    if (*type == "USER_INPUT") {
        step.isUser = true;
        if (content) step.text = userRequest(*content);
        return step;
    }
    if (*type != "PLANNER_RESPONSE") return std::nullopt;
    if (content) step.text = std::string(trimmed(*content));
    const JSONValue::Array* calls = objectList(record.get("tool_calls"));
    if (!calls || calls->empty()) return step;
    step.hasToolCalls = true;
    const JSONValue& first = calls->front();
    auto name = stringMember(first, "name");
    const JSONValue* args = first.get("args");
    step.toolTitle = ToolDescriber::describe(name, args).title;
    step.question = QuestionDescriber::question(name, args);
    step.toolName = name;
    return step;
}

}  // namespace

std::vector<AntigravityStep> steps(const std::string& path, std::optional<int64_t> after) {
    std::vector<AntigravityStep> found;
    auto slice = readFileSlice(expandedPath(path), [](int64_t) { return 0; });
    if (!slice) return found;
    std::string text = repairUTF8(slice->bytes);
    for (std::string_view line : nonEmptyLines(text)) {
        auto record = JSONValue::parse(line);
        if (!record || !record->isObject()) continue;
        if (auto step = stepOf(*record, after)) found.push_back(std::move(*step));
    }
    return found;
}

}  // namespace quillaro::AntigravityTranscript
