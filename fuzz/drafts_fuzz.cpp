// drafts.json as the drafts store reads it: whatever the bytes, it holds the
// drafts that are whole, and what it writes reads back as the same drafts
// (a demo chat's and any other key's but the user's own are not written).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "app/base/scheduler.h"
#include "app/store/draft_store.h"
#include "core/json/json_value.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    using namespace quillaro::app;
    static SerialQueue io("fuzz.drafts");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = fuzzing::writeFuzzFile("drafts.json", bytes);
    std::remove((file.string() + ".bad").c_str());
    const QString added = QStringLiteral("chat:claude:fuzz-added");

    std::map<QString, std::optional<Draft>> held;
    ManualClock clock;
    ManualScheduler scheduler(clock);
    {
        DraftStore store(file, scheduler, &io);
        if (auto json = JSONValue::parseData(std::string(bytes)); json && json->isObject())
            for (const auto& member : *json->objectPairs())
                if (QString key = QString::fromStdString(member.key); key != added) held[key] = store.draft(key);
        store.save(added, Draft{QStringLiteral("typed"), std::nullopt, {}});
        store.flush();
    }
    DraftStore again(file, scheduler, &io);
    for (const auto& [key, draft] : held)
        if (again.draft(key) != (DraftStore::keptInFile(key) ? draft : std::nullopt)) std::abort();
    if (again.draft(added) != Draft{QStringLiteral("typed"), std::nullopt, {}}) std::abort();
    return 0;
}
