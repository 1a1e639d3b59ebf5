// The chats in a sessions.json alone, read as any reader of that one file
// reads it (an older build, a backup of that file): no journal beside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/json/json_value.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

// Each chat's record by id, as compact JSON.
inline std::map<std::string, std::string> chatsInFileAlone(const std::filesystem::path& sessionsFile) {
    std::map<std::string, std::string> chats;
    auto records = JSONValue::parse(readTextFile(sessionsFile));
    EXPECT_TRUE(records && records->arrayValue()) << readTextFile(sessionsFile);
    if (!records || !records->arrayValue()) return chats;
    for (const JSONValue& record : *records->arrayValue())
        if (const JSONValue* key = record.get("key"); key && key->get("id") && key->get("id")->stringValue())
            chats[*key->get("id")->stringValue()] = record.compact();
    return chats;
}

}  // namespace quillaro::testing
