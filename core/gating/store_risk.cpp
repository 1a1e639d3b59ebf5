#include "core/gating/store_risk.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/base/text.h"

namespace quillaro::StoreRisk {
namespace {

enum class Language {
    keyValue,  // commands of words, and Lua scripts that call them: Redis, Valkey, KeyDB
    document,  // JavaScript calls on collections: MongoDB's shells
    graph,     // Cypher: Neo4j, Memgraph
};

struct Client {
    std::string_view program;
    Language language;
};

constexpr auto kClients = std::to_array<Client>({
    {"redis-cli", Language::keyValue},
    {"valkey-cli", Language::keyValue},
    {"keydb-cli", Language::keyValue},
    {"mongosh", Language::document},
    {"mongo", Language::document},
    {"cypher-shell", Language::graph},
    {"mgconsole", Language::graph},
});

const Client* clientOf(std::string_view program) {
    const auto* client = std::find_if(kClients.begin(), kClients.end(),
                                      [&](const Client& row) { return row.program == program; });
    return client == kClients.end() ? nullptr : client;
}

// The words of a key-value store's commands, lower-cased, wherever they
// stand: a command's own words, a script's calls ("redis.call('FLUSHALL')").
std::vector<std::string> keyValueWords(std::string_view commands) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : commands) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') {
            word += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

Harm keyValueHarm(std::string_view commands) {
    const std::vector<std::string> words = keyValueWords(commands);
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "flushall" || words[i] == "flushdb" || (words[i] == "flush" && i > 0 && words[i - 1] == "function"))
            return Harm::deletesData;
        if (words[i] == "shutdown") return Harm::stopsServer;
    }
    return Harm::none;
}

// MongoDB's calls, lower-cased without blanks: a collection or database
// dropped, every document of a collection deleted or changed (an empty
// filter), the server shut down.
Harm documentHarm(std::string_view commands) {
    std::string packed;
    for (char ch : asciiLowercased(commands))
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') packed += ch;
    static constexpr std::array<std::string_view, 6> kDeletes{
        ".drop(", "dropdatabase(", "dropallusers(", "deletemany({})", "remove({})", "updatemany({},"};
    for (std::string_view call : kDeletes)
        if (packed.find(call) != std::string::npos) return Harm::deletesData;
    for (std::string_view call : {"shutdownserver(", "{shutdown:1"})
        if (packed.find(call) != std::string::npos) return Harm::stopsServer;
    return Harm::none;
}

// Cypher's DELETE of what a MATCH finds with neither a WHERE nor properties
// to narrow it: every node, or every node of a label.
Harm graphHarm(std::string_view commands) {
    std::string text = " ";
    for (char ch : asciiLowercased(commands)) {
        const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (!blank) text += ch;
        else if (!text.ends_with(' ')) text += ' ';
    }
    text += ' ';
    for (size_t at = text.find(" delete "); at != std::string::npos; at = text.find(" delete ", at + 1)) {
        const size_t match = text.rfind(" match ", at);
        if (match == std::string::npos) continue;
        const std::string_view pattern = std::string_view(text).substr(match, at - match);
        if (pattern.find(" where ") == std::string_view::npos && pattern.find('{') == std::string_view::npos)
            return Harm::deletesData;
    }
    return Harm::none;
}

}  // namespace

bool isClient(std::string_view program) { return clientOf(program) != nullptr; }

Harm harmOf(std::string_view program, std::string_view commands) {
    const Client* client = clientOf(program);
    if (!client) return Harm::none;
    switch (client->language) {
        case Language::keyValue: return keyValueHarm(commands);
        case Language::document: return documentHarm(commands);
        case Language::graph: return graphHarm(commands);
    }
    return Harm::none;
}

}  // namespace quillaro::StoreRisk
