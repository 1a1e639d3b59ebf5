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

// Whether a filter, lower-cased without blanks, matches every document:
// none ("{}"), or each of its fields only asked to be there ("{_id:{$exists:true}}",
// "{_id:{$ne:null}}").
bool matchesEveryDocument(std::string_view filter) {
    if (filter == "{}") return true;
    static constexpr std::array<std::string_view, 6> kEveryDocument{
        "{_id:{$exists:true}}", "{_id:{$exists:1}}", "{_id:{$ne:null}}", "{_id:{$type:objectid}}",
        "{_id:{$type:7}}", "{$expr:true}"};
    return std::find(kEveryDocument.begin(), kEveryDocument.end(), filter) != kEveryDocument.end();
}

// The text of the object that opens at `at` ("{…}"), its braces balanced; empty when it does not close.
std::string_view objectAt(std::string_view text, size_t at) {
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        else if (text[i] == '}' && --depth == 0) return text.substr(at, i - at + 1);
    }
    return {};
}

// Whether a call that deletes or changes what its filter matches is given
// one that matches every document, as its first argument (whatever follows
// it: "deleteMany({}, {w: 1})", "remove({}, false)") or as a bulk write's
// "filter".
bool filtersEveryDocument(std::string_view packed) {
    static constexpr std::array<std::string_view, 5> kCalls{"deletemany(", "remove(", "updatemany(",
                                                            "deletemany:{filter:", "updatemany:{filter:"};
    for (std::string_view call : kCalls) {
        for (size_t at = packed.find(call); at != std::string_view::npos; at = packed.find(call, at + 1)) {
            const size_t open = at + call.size();
            if (open < packed.size() && packed[open] == '{' && matchesEveryDocument(objectAt(packed, open))) return true;
        }
    }
    return false;
}

// MongoDB's calls, lower-cased without blanks and quotes (a key is the same
// quoted or not): a collection or database dropped (also as a command:
// "runCommand({dropDatabase: 1})"), every document of a collection deleted
// or changed, the server shut down.
Harm documentHarm(std::string_view commands) {
    std::string packed;
    for (char ch : asciiLowercased(commands))
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r' && ch != '"' && ch != '\'') packed += ch;
    static constexpr std::array<std::string_view, 4> kDeletes{".drop(", "dropdatabase", "dropallusers(", "{drop:"};
    for (std::string_view call : kDeletes)
        if (packed.find(call) != std::string::npos) return Harm::deletesData;
    if (filtersEveryDocument(packed)) return Harm::deletesData;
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
