#include "core/records/antigravity_steps.h"

#include "core/base/iso8601.h"
#include "core/base/text.h"
#include "core/model/tool_describer.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "core/records/transcript_parsing.h"

namespace quillaro {
namespace {

// Step files followed at once, and steps kept ahead of a file's mark: past
// either, a reader starts over.
constexpr size_t kMaxFollowedFiles = 256;
constexpr size_t kMaxStepsAhead = 4096;
// The most of a step file one call reads.
constexpr int64_t kMostReadAtOnce = 64 * AntigravityTranscript::kTailBytes;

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

void appendSteps(const std::vector<std::string>& lines, std::optional<int64_t> after,
                 std::vector<AntigravityStep>& found) {
    for (const std::string& line : lines) {
        auto record = JSONValue::parse(repairUTF8(line));
        if (!record || !record->isObject()) continue;
        if (auto step = stepOf(*record, after)) found.push_back(std::move(*step));
    }
}

// Past kMaxStepsAhead, the agent's oldest steps go first: the user's
// prompts are what a chat must not lose.
void keepWithinBound(std::vector<AntigravityStep>& ahead) {
    if (ahead.size() <= kMaxStepsAhead) return;
    size_t over = ahead.size() - kMaxStepsAhead;
    std::erase_if(ahead, [&](const AntigravityStep& step) {
        if (step.isUser || over == 0) return false;
        --over;
        return true;
    });
    if (ahead.size() > kMaxStepsAhead)
        ahead.erase(ahead.begin(), ahead.end() - static_cast<ptrdiff_t>(kMaxStepsAhead));
}

}  // namespace

std::vector<AntigravityStep> AntigravityTranscript::steps(const std::string& path, std::optional<int64_t> after) {
    std::vector<AntigravityStep> found;
    if (auto tail = readTailLines(expandedPath(path), kTailBytes, kMaxLineBytes)) appendSteps(tail->lines, after, found);
    return found;
}

std::vector<AntigravityStep> AntigravityStepReader::steps(const std::string& path, std::optional<int64_t> after) {
    using AntigravityTranscript::kTailBytes;
    const std::filesystem::path file = expandedPath(path);
    std::shared_ptr<Followed> entry;
    bool isNew = false;
    {
        std::lock_guard lock(mutex_);
        if (files_.size() >= kMaxFollowedFiles && !files_.contains(file.string())) files_.clear();
        auto& kept = files_[file.string()];
        isNew = !kept;
        if (isNew) kept = std::make_shared<Followed>();
        entry = kept;
    }
    std::lock_guard reading(entry->mutex);
    Followed& followed = *entry;
    std::erase_if(followed.ahead, [&](const AntigravityStep& step) { return after && step.index <= *after; });
    // From where the last read stopped, a piece at a time: on a first look
    // from the file's start, so that a long chat keeps its first prompts.
    // At most kMostReadAtOnce: of a file (or of what it gained) longer than
    // that, its end is read and the steps before are passed over.
    int64_t taken = 0;
    for (bool first = true;; first = false) {
        auto read = readNewLines(file, [&](int64_t size) {
            if (!first) return followed.cursor;
            const bool shrank = size < followed.cursor.offset;  // written anew
            if (shrank) followed.ahead.clear();
            if (isNew || shrank || size - followed.cursor.offset > kMostReadAtOnce)
                followed.cursor = size > kMostReadAtOnce ? LineCursor{size - kMostReadAtOnce, true} : LineCursor{};
            return followed.cursor;
        }, kTailBytes, AntigravityTranscript::kMaxLineBytes);
        if (!read) {
            if (first) {
                std::lock_guard lock(mutex_);
                if (auto kept = files_.find(file.string()); kept != files_.end() && kept->second == entry)
                    files_.erase(kept);
                return {};
            }
            break;
        }
        const int64_t moved = read->next.offset - followed.cursor.offset;
        followed.cursor = read->next;
        appendSteps(read->lines, after, followed.ahead);
        keepWithinBound(followed.ahead);
        taken += moved;
        if (moved <= 0 || read->next.offset >= read->size || taken >= kMostReadAtOnce) break;
    }
    return followed.ahead;
}

}  // namespace quillaro
