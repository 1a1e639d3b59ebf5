// The chats' journal, two ways by the first byte's second bit.
//
// Read: arbitrary bytes as "sessions.journal" beside a small sessions.json:
// after the first byte, either the whole journal, or the lines after those a
// journal of this file begins with. Reading never crashes and keeps only
// chats that write and read back the same; a journal it sets aside is kept
// as it was; a stop then leaves no journal and the chats read in the file
// alone.
//
// Run: the bytes after the first are steps of a service's life, each a byte
// and what it takes: a chat changed or removed, a save (which appends, or
// writes the whole file and names it in the journal once the journal has
// grown), a stop and a start (which resumes the journal), a kill and a
// start, and another program removing the journal or putting a file in its
// place. After every save, stop and kill, a fresh reader reads exactly the
// chats saved; what was put in the journal's place is kept aside as it was.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/base/file_io.h"
#include "core/json/json_coding.h"
#include "core/model/session_persistence.h"
#include "fuzz_home.h"

namespace {

using namespace quillaro;
namespace fs = std::filesystem;

constexpr std::string_view kSessions =
    R"([{"key":{"agent":"claude","id":"a"},"status":"idle","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]},)"
    R"({"key":{"agent":"codex","id":"b"},"status":"finished","startedAt":3,"lastActivityAt":4,"pending":[],"timeline":[]}])";

// The journal this version starts after the file, then `lines`.
std::string afterTheFile(const fs::path& file, const fs::path& journal, std::string_view lines) {
    struct stat status {};
    auto opened = openRegularFile(file, &status);
    if (!opened) std::abort();
    auto base = SessionJournal::baseOf(opened->get(), uint64_t(status.st_size));
    if (!base || !SessionJournal(journal, StateFile::kMaxBytes).start(*base, status)) std::abort();
    return readSmallFile(journal, StateFile::kMaxBytes).value() + std::string(lines);
}

std::string fileText(const fs::path& path) {
    return fs::exists(path) ? readSmallFile(path, StateFile::kMaxBytes).value() : std::string();
}

void read(std::string_view lines, bool afterFile) {
    std::error_code ignored;
    fs::remove_all(fuzzing::fuzzHome() / "journal", ignored);
    const auto file = fuzzing::writeFuzzFile("journal/sessions.json", kSessions);
    const auto journal = file.parent_path() / "sessions.journal";
    const std::string text = afterFile ? afterTheFile(file, journal, lines) : std::string(lines);
    fuzzing::writeFuzzFile("journal/sessions.journal", text);

    SessionPersistence persistence(file);
    const std::vector<Session> loaded = persistence.load();
    std::vector<Session> again;
    if (!fromJSON(toJSON(loaded), again) || again != loaded) std::abort();
    std::vector<std::shared_ptr<const Session>> records;
    for (const Session& chat : loaded) records.push_back(std::make_shared<const Session>(chat));
    persistence.adopt(records);
    persistence.saveAtRest(records);
    const auto kept = journal.string() + ".bad";
    if (fs::exists(kept) && fileText(kept) != text) std::abort();
    if (fs::exists(journal)) std::abort();
    if (SessionPersistence(file).load() != loaded) std::abort();
}

// The steps of Run, over a few chats small enough that none is ever left
// out of the file, with a limit that makes the journal grow past half the
// file within a few dozen changes.
class Life {
public:
    explicit Life(std::string_view steps) : steps_(steps) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        fs::create_directories(folder_);
        start();
    }

    void run() {
        // Enough for a journal to grow past half the file, few enough to stay quick.
        for (int step = 0; step < kMostSteps && !steps_.empty(); ++step) {
            switch (take() % 10) {
                case 0:
                case 1:
                case 2: change(); break;
                case 3: remove(); break;
                case 4:
                    persistence_->saveRecords(records_);
                    saved();
                    break;
                case 5:
                    persistence_->saveAtRest(records_);
                    if (fs::exists(journal_)) std::abort();
                    saved();
                    start();
                    break;
                case 6: start(); break;  // killed: what the last save left is read
                case 7:
                    fs::remove(journal_);
                    displaced_ = true;
                    break;
                default: replaceJournal(); break;
            }
        }
    }

private:
    static constexpr uint64_t kLimit = 4096;
    static constexpr int kMostSteps = 64;

    uint8_t take() {
        if (steps_.empty()) return 0;
        const auto byte = uint8_t(steps_.front());
        steps_.remove_prefix(1);
        return byte;
    }

    SessionKey key() { return {take() & 1 ? AgentKind::codex : AgentKind::claude, std::string(1, char('a' + take() % 4))}; }

    void change() {
        static const char* const pieces[] = {"a", "z", " ", "\"", "\\", "\n", "é", "\t", "/", "0"};
        auto chat = std::make_shared<Session>();
        chat->key = key();
        std::string title;
        for (int length = take() % 12; length > 0; --length) title += pieces[take() % std::size(pieces)];
        chat->title = title;
        chat->startedAt = chat->lastActivityAt = 1'700'000'000 + 0.25 * ++changes_;
        removeRecord(chat->key);
        records_.insert(records_.begin(), std::move(chat));
    }

    void remove() { removeRecord(key()); }

    void removeRecord(const SessionKey& key) {
        std::erase_if(records_, [&key](const auto& record) { return record->key == key; });
    }

    // Another program puts a file where the journal was: a copy of it as it
    // stands, one with a chat of its own added, or other bytes.
    void replaceJournal() {
        const uint8_t how = take();
        std::string text = fileText(journal_);
        if (how % 3 == 1) text += R"({"key":{"agent":"codex","id":"elsewhere"},"status":"idle"})" "\n";
        if (how % 3 == 2) text = std::string(steps_.substr(0, std::min<size_t>(take(), steps_.size())));
        const fs::path placed = folder_ / "placed";
        fuzzing::writeFuzzFile("life/placed", text);
        fs::rename(placed, journal_);
        placedText_ = text;
        displaced_ = true;
    }

    static std::vector<Session> inOrder(std::vector<Session> chats) {
        std::sort(chats.begin(), chats.end(), [](const Session& a, const Session& b) { return a.key < b.key; });
        return chats;
    }
    std::vector<Session> held() const {
        std::vector<Session> chats;
        for (const auto& record : records_) chats.push_back(*record);
        return inOrder(std::move(chats));
    }

    // A save has put every chat held on disk, and kept aside what was put in
    // the journal's place as it was.
    void saved() {
        if (inOrder(SessionPersistence(file_, kLimit).load()) != held()) std::abort();
        if (auto kept = persistence_->takeJournalKeptAside(); kept && fileText(*kept) != placedText_) std::abort();
        lastSaved_ = held();
        displaced_ = false;
    }

    // A start after a stop or a kill: it reads what the last save left,
    // unless another program changed the journal since.
    void start() {
        persistence_.reset();
        persistence_ = std::make_unique<SessionPersistence>(file_, kLimit);
        const std::vector<Session> loaded = inOrder(persistence_->load());
        if (!displaced_ && loaded != lastSaved_) std::abort();
        records_.clear();
        for (const Session& chat : loaded) records_.push_back(std::make_shared<const Session>(chat));
        persistence_->adopt(records_);
        lastSaved_ = loaded;
        displaced_ = false;
    }

    std::string_view steps_;
    const fs::path folder_ = fuzzing::fuzzHome() / "life";
    const fs::path file_ = folder_ / "sessions.json";
    const fs::path journal_ = folder_ / "sessions.journal";
    std::unique_ptr<SessionPersistence> persistence_;
    std::vector<std::shared_ptr<const Session>> records_;  // latest first, as the store gives them
    std::vector<Session> lastSaved_;
    bool displaced_ = false;  // another program changed the journal since the last save
    std::string placedText_;
    int changes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2) Life(rest).run();
    else read(rest, data[0] & 1);
    return 0;
}
