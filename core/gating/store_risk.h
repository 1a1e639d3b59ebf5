// StoreRisk: what the commands given to a client of a store that is not SQL
// do to the store, read in the store's own language: the words and scripts
// of Redis and its forks, MongoDB's shell, Cypher. For the risk check. Pure;
// any thread.
#pragma once

#include <string_view>

namespace quillaro::StoreRisk {

enum class Harm {
    none,
    deletesData,  // every key, document or node of a kind: "FLUSHALL", "deleteMany({})", "MATCH (n) DELETE n"
    stopsServer,  // "SHUTDOWN", "db.shutdownServer()"
};

// Whether `program` (a lower-cased base name) is a client of such a store.
bool isClient(std::string_view program);

// What `commands` (the client's words and input, a line each) do to the
// store of client `program`; none for a program that is no client.
Harm harmOf(std::string_view program, std::string_view commands);

}  // namespace quillaro::StoreRisk
