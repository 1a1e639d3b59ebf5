// A hand-off document built from arbitrary text, as an agent's record may
// hold it: the input is cut at each 0x1F byte into the document's texts, in
// order. Rendering never crashes and gives valid UTF-8, and the agent's text
// never adds, hides or moves a heading: the headings are those of the same
// document with every text replaced by "x".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text.h"
#include "core/records/context_document.h"

namespace {

using quillaro::ContextDocument;

// The lines that begin with "#", a line ending at LF, CR or both, as Markdown reads it.
std::vector<std::string> headings(const std::string& markdown) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= markdown.size()) {
        const size_t end = std::min(markdown.find_first_of("\r\n", start), markdown.size());
        if (markdown.compare(start, 1, "#") == 0) lines.push_back(markdown.substr(start, end - start));
        start = end + (markdown.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Every text of the document, for filling or for replacing.
template <class F>
void eachText(ContextDocument& document, F&& f) {
    for (auto* text : {&document.projectPath, &document.branch, &document.title, &document.originalRequest,
                       &document.lastTestResult, &document.earlierSummary, &document.lastAssistantMessage})
        f(*text);
    for (auto* list : {&document.userInstructions, &document.completed, &document.pending, &document.statedDecisions,
                       &document.errors, &document.nextSteps, &document.unavailable})
        for (std::string& text : *list) f(text);
    for (auto& file : document.files) f(file.path);
    for (auto& run : document.commands) f(run.command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    std::vector<std::string> texts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (size_t cut = rest.find('\x1f'); !rest.empty(); cut = rest.find('\x1f')) {
        texts.push_back(repairUTF8(rest.substr(0, cut)));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    }
    texts.resize(20);

    ContextDocument document;
    document.sessionId = "s1";
    document.projectPath = texts[0];
    document.branch = texts[1];
    document.title = texts[2];
    document.originalRequest = texts[3];
    document.userInstructions = {texts[4], texts[5]};
    document.completed = {texts[6]};
    document.pending = {texts[7]};
    document.statedDecisions = {texts[8]};
    document.files = {{texts[9], 2, false, 0}, {texts[10], 0, false, 1}};
    document.commands = {{texts[11], true}};
    document.errors = {texts[12]};
    document.lastTestResult = texts[13];
    document.earlierSummary = texts[14];
    document.lastAssistantMessage = texts[15];
    document.nextSteps = {texts[16], texts[17]};
    document.unavailable = {texts[18]};
    document.startedAt = 1'700'000'000;

    ContextDocument plain = document;
    eachText(plain, [](auto& text) { text = "x"; });
    for (ContextDetail detail : {ContextDetail::quick, ContextDetail::full}) {
        const std::string markdown = document.render(detail, 1'700'000'000 + texts[19].size());
        if (!isValidUTF8(markdown) || headings(markdown) != headings(plain.render(detail, 1'700'000'000 + texts[19].size())))
            std::abort();
    }
    return 0;
}
