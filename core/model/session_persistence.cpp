#include "core/model/session_persistence.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/base/file_pieces.h"
#include "core/base/system_log.h"
#include "core/base/text.h"
#include "core/json/json_coding.h"
#include "core/json/json_extents.h"

namespace quillaro {
namespace {

// What could be read of the array of chat records.
struct Reading {
    std::vector<Session> sessions;
    size_t unreadable = 0;  // whole records that are not chats of this version
    size_t damaged = 0;     // stretches that are not JSON; each lost at least one chat
};

// Longer than all but the longest chat records (a chat of 200 long
// messages takes some 80 KiB).
constexpr size_t kReadAhead = size_t(256) << 10;

size_t skipSpace(std::string_view bytes, size_t pos) {
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\n' || bytes[pos] == '\r'))
        ++pos;
    return pos;
}

// One whole array element: the chat it holds, if it is one, and where the
// "," or "]" after it is (or the end of the bytes).
struct Element {
    std::optional<Session> session;
    size_t end = 0;
};

std::optional<Element> elementAt(std::string_view bytes, size_t pos) {
    auto parsed = JSONValue::parsePrefix(bytes.substr(pos));
    if (!parsed || !isValidUTF8(bytes.substr(pos, parsed->length))) return std::nullopt;
    Element element{std::nullopt, skipSpace(bytes, pos + parsed->length)};
    if (element.end < bytes.size() && bytes[element.end] != ',' && bytes[element.end] != ']') return std::nullopt;
    Session session;
    if (fromJSON(std::move(parsed->value), session)) element.session = std::move(session);
    return element;
}

// After damage at `pos`: the next chat record that reads whole. Objects
// nested in the damaged record read whole too, but are not chats. Only an
// object that the extents find whole, followed by what may follow an
// element, is parsed.
std::optional<Element> resumeAfter(std::string_view bytes, size_t pos, JSONExtents& extents) {
    for (size_t at = bytes.find('{', pos + 1); at != std::string_view::npos; at = bytes.find('{', at + 1)) {
        auto end = extents.objectEnd(at);
        if (!end) continue;
        if (size_t next = skipSpace(bytes, *end); next < bytes.size() && bytes[next] != ',' && bytes[next] != ']')
            continue;
        auto element = elementAt(bytes, at);
        if (element && element->session) return element;
    }
    return std::nullopt;
}

// Reads the array element by element, so that only one record's JSON is
// held at a time; a file that is not one whole array (cut short, or with
// bytes written over) is read around the damage. The extents that find the
// way around damage are only made once there is some.
Reading readRecords(std::string_view bytes) {
    Reading reading;
    std::optional<JSONExtents> extents;
    size_t pos = skipSpace(bytes, 0);
    bool expectElement = pos < bytes.size() && bytes[pos] == '[';
    if (expectElement) pos = skipSpace(bytes, pos + 1);
    for (;;) {
        std::optional<Element> element;
        if (expectElement) element = elementAt(bytes, pos);
        if (!element) {
            // An empty array, or the end of one, followed only by white space.
            if (pos < bytes.size() && bytes[pos] == ']' && skipSpace(bytes, pos + 1) == bytes.size()) break;
            ++reading.damaged;
            if (!extents) extents.emplace(bytes);
            element = resumeAfter(bytes, pos, *extents);
            if (!element) break;
        }
        if (element->session) reading.sessions.push_back(std::move(*element->session));
        else ++reading.unreadable;
        pos = element->end;
        if (pos == bytes.size()) {
            ++reading.damaged;  // cut short after a whole record
            break;
        }
        expectElement = bytes[pos] == ',';
        if (expectElement) pos = skipSpace(bytes, pos + 1);
    }
    return reading;
}

// The first byte after white space, reading on as needed; absent at the end.
std::optional<char> nextByte(FilePieces& in) {
    for (;;) {
        const std::string_view held = in.held();
        const size_t pos = skipSpace(held, 0);
        in.use(pos);
        if (pos < held.size()) return held[pos];
        if (!in.more()) return std::nullopt;
    }
}

// A whole array of records read through a bounded room, record by record,
// so that a long history is never held as bytes and records at once.
// Absent at the first sign of damage (or a read that fails): the whole
// bytes then go the way around it.
std::optional<Reading> readInPieces(int fd, uint64_t maxBytes) {
    FilePieces in(fd, maxBytes);
    if (nextByte(in) != '[') return std::nullopt;
    in.use(1);
    Reading reading;
    if (nextByte(in) == ']') {
        in.use(1);
    } else {
        for (;;) {
            // A record is whole once the bytes after it are held too: a value
            // such as a number may go on past the piece.
            std::optional<JSONValue::Prefix> parsed;
            // A record cut by the end of what is held is parsed again once
            // more is read: reading on while little is held makes that rare.
            if (in.held().size() < kReadAhead && !in.atEnd()) (void)in.more();
            for (;;) {
                auto prefix = JSONValue::parsePrefix(in.held());
                if (prefix && prefix->length < in.held().size()) {
                    parsed = std::move(*prefix);
                    break;
                }
                if (!in.more()) return std::nullopt;
            }
            if (!isValidUTF8(in.held().substr(0, parsed->length))) return std::nullopt;
            in.use(parsed->length);
            Session session;
            if (fromJSON(std::move(parsed->value), session)) reading.sessions.push_back(std::move(session));
            else ++reading.unreadable;
            const std::optional<char> next = nextByte(in);
            if (next != ',' && next != ']') return std::nullopt;
            in.use(1);
            if (next == ']') break;
        }
    }
    if (nextByte(in) || in.failed()) return std::nullopt;
    return reading;
}

// The whole bytes, read around damage.
std::optional<Reading> readAroundDamage(StateFile& file) {
    auto data = file.read();
    if (!data) logToSystem(data.error().message + "; starting without saved chats");
    if (!data || !*data) return std::nullopt;
    return readRecords(**data);
}

// Stops a save at the first record that would take the file past its
// limit: that record and those after it, the older ones, are left out.
class FileRoom {
public:
    explicit FileRoom(uint64_t maxBytes) : maxBytes_(maxBytes) {}
    // Whether a record of `length` bytes still fits after `used` bytes, with
    // the "," before it and the "]" after it.
    bool fits(off_t used, size_t length) {
        if (!full_ && uint64_t(used) + 1 + length + 1 > maxBytes_) full_ = true;
        left_ += full_;
        return !full_;
    }
    ~FileRoom() {
        if (left_) logToSystem("sessions.json: left out the " + std::to_string(left_) + " oldest chat(s), which did not fit");
    }

private:
    const uint64_t maxBytes_;
    bool full_ = false;
    size_t left_ = 0;
};

// The journal is written into the whole file once it reaches half the
// file's size, so that the whole file is written at most once for each half
// of its size that went to the journal; never before this much.
constexpr uint64_t kMinJournalBytes = uint64_t(256) << 10;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::vector<Session> SessionPersistence::load() {
    auto opened = file_.open();
    if (!opened) logToSystem(opened.error().message + "; starting without saved chats");
    Reading reading;
    SessionJournal::File base;
    if (opened && *opened) {
        std::optional<Reading> read = readInPieces((*opened)->get(), file_.maxBytes());
        if (!read) read = readAroundDamage(file_);
        if (read) reading = std::move(*read);
        if (::fstat((*opened)->get(), &base.status) == 0) base.fd = (*opened)->get();
    }
    if (reading.damaged) {
        file_.markDamaged();
        logToSystem("sessions.json is damaged: kept " + std::to_string(reading.sessions.size()) + " chat(s), skipped " +
                    std::to_string(reading.unreadable) + " record(s) that could not be read and " +
                    std::to_string(reading.damaged) + " damaged stretch(es)");
    } else if (reading.unreadable) {
        file_.markDamaged();
        logToSystem("sessions.json: skipped " + std::to_string(reading.unreadable) + " chat(s) that could not be read");
    }
    // Read even without a file, so that a journal of none is kept aside.
    const SessionJournal::Replay replay = journal_.replay(reading.sessions, base);
    if (replay.unread && !replay.wholeBytes)
        logToSystem("sessions.journal does not follow sessions.json: kept it aside, without its " +
                    std::to_string(replay.unread) + " line(s)");
    else if (replay.unread)
        logToSystem("sessions.journal: skipped " + std::to_string(replay.unread) + " line(s) that could not be read");
    std::lock_guard lock(writtenMutex_);
    pathKnown_ = true;
    if (base.fd < 0) return std::move(reading.sessions);
    readWhole_ = !reading.damaged && !reading.unreadable && !replay.unread;
    // A damaged journal is kept aside whole, never added to.
    journalWholeBytes_ = replay.unread ? std::nullopt : replay.wholeBytes;
    journalCurrent_ = replay.current;
    journalHoldsChanges_ = replay.changes > 0;
    loadedKeys_.clear();
    for (const Session& session : reading.sessions) loadedKeys_.push_back(session.key);
    lastFile_ = std::move(**opened);
    lastFileStat_ = base.status;
    lastFileBase_.reset();
    written_.clear();
    return std::move(reading.sessions);
}

void SessionPersistence::adopt(const std::vector<std::shared_ptr<const Session>>& records) {
    std::lock_guard lock(writtenMutex_);
    const std::vector<SessionKey> loaded = std::exchange(loadedKeys_, {});
    if (!std::exchange(readWhole_, false)) return;
    saved_.clear();
    // A chat loaded but not restored is in the file still: the journal removes it.
    for (const SessionKey& key : loaded) saved_.emplace(key, nullptr);
    for (const auto& record : records) saved_[record->key] = record;
    adopted_ = true;
}

void SessionPersistence::save(const std::vector<Session>& sessions) {
    std::vector<std::shared_ptr<const Session>> records;
    records.reserve(sessions.size());
    // Borrowed for the write only: no span of them is kept.
    for (const Session& session : sessions) records.emplace_back(std::shared_ptr<const Session>(), &session);
    std::lock_guard lock(writtenMutex_);
    if (!writeWhole(records, JournalAfter::removed)) return;
    written_.clear();
    saved_.clear();
    adopted_ = false;
}

void SessionPersistence::saveRecords(const std::vector<std::shared_ptr<const Session>>& records) {
    std::lock_guard lock(writtenMutex_);
    if (!appendChanges(records)) writeWhole(records, JournalAfter::started);
}

void SessionPersistence::saveAtRest(const std::vector<std::shared_ptr<const Session>>& records) {
    std::lock_guard lock(writtenMutex_);
    std::unordered_map<SessionKey, std::shared_ptr<const Session>> now;
    // What was saved is known while the journal is open or since a start
    // read everything: then a file that holds it all needs no writing.
    const bool savedKnown = journal_.isOpen() || adopted_;
    if (savedKnown && !journalHoldsChanges_ && lastFileInPlace() && changedLines(records, now).empty()) {
        if (Status removed = journal_.remove(); !removed)
            logToSystem("could not remove sessions.journal: " + removed.error().message);
        return;
    }
    writeWhole(records, JournalAfter::removed);
}

bool SessionPersistence::takeDisplaced() {
    std::unique_lock lock(writtenMutex_, std::try_to_lock);
    if (!lock) return false;
    // Which file is at each path, not its status: what a program keeping
    // the folder in step changes of the file itself (its extended
    // attributes, its mode) asks for no write, so that it and these looks
    // never write in turn.
    if ((!lastFile_.isOpen() || (lastFileAtPath() && !lastFileWrittenInto())) && journal_.inPlace()) {
        displacedTold_ = false;
        return false;
    }
    return !std::exchange(displacedTold_, true);
}

std::string SessionPersistence::changedLines(const std::vector<std::shared_ptr<const Session>>& records,
                                             std::unordered_map<SessionKey, std::shared_ptr<const Session>>& now) const {
    std::string lines;
    now.reserve(records.size());
    for (const auto& record : records) {
        now.emplace(record->key, record);
        auto found = saved_.find(record->key);
        if (found == saved_.end() || found->second != record) lines += SessionJournal::changedLine(*record);
    }
    for (const auto& [key, record] : saved_)
        if (!now.contains(key)) lines += SessionJournal::removedLine(key);
    return lines;
}

bool SessionPersistence::appendChanges(const std::vector<std::shared_ptr<const Session>>& records) {
    // A journal applies only to the file it follows, and is read only where
    // it is: one removed or replaced under it is begun anew after the file.
    if (!lastFileInPlace() || !journal_.stillInPlace()) return false;
    if (!journal_.isOpen()) {
        // After a start, the journal found goes on when it names its file
        // as this version does (an older build's is written into the file);
        // without one, a new journal follows the file read.
        if (!std::exchange(adopted_, false)) return false;
        if (journalWholeBytes_ ? !journalCurrent_ || !reopenJournal() : !startJournal()) return false;
    }
    std::unordered_map<SessionKey, std::shared_ptr<const Session>> now;
    const std::string lines = changedLines(records, now);
    if (lines.empty()) return true;
    const uint64_t fileBytes = uint64_t(lastFileStat_.st_size);
    const uint64_t journalLimit = std::min(maxBytes_, std::max(fileBytes / 2, kMinJournalBytes));
    if (journal_.size() + lines.size() > journalLimit || !journal_.append(lines)) return false;
    saved_ = std::move(now);
    journalHoldsChanges_ = true;
    return true;
}

bool SessionPersistence::writeWhole(const std::vector<std::shared_ptr<const Session>>& records, JournalAfter after) {
    settleFile();
    std::optional<Spans> spans;
    if (lastFileUnchanged()) spans = write(records, written_);
    // A copy from the last file that failed makes every record's text afresh.
    if (!spans) spans = write(records, {});
    if (!spans) return false;
    written_ = std::move(*spans);
    // Those left out for room count as saved: they come back only with a change.
    saved_.clear();
    for (const auto& record : records) saved_.emplace(record->key, record);
    journalHoldsChanges_ = false;
    journalWholeBytes_.reset();
    // Without a journal, the next save writes the whole file again.
    if (after == JournalAfter::started) (void)startJournal();
    else if (Status removed = journal_.remove(); !removed)
        logToSystem("could not remove sessions.journal: " + removed.error().message);
    return true;
}

std::optional<SessionPersistence::Spans> SessionPersistence::write(
    const std::vector<std::shared_ptr<const Session>>& records, const Spans& reused) {
    Spans spans;
    FileRoom room(maxBytes_);
    std::optional<SessionJournal::Base> base;
    auto file = file_.write([&](AtomicFileWriter& out) {
        // The compact array, written record by record so that only one
        // record's text is held at a time.
        Status status = out.append("[");
        for (const auto& record : records) {
            if (!status) return status;
            auto found = reused.find(record.get());
            std::string text;
            if (found == reused.end()) text = toJSON(*record).written();
            if (!room.fits(out.size(), found != reused.end() ? found->second.length : text.size())) continue;
            if (out.size() > 1) status = out.append(",");
            if (!status) return status;
            const off_t start = out.size();
            status = found != reused.end() ? out.copy(lastFile_.get(), found->second.offset, found->second.length)
                                           : out.append(text);
            if (record.use_count() > 0) spans[record.get()] = {record, start, size_t(out.size() - start)};
        }
        if (status) status = out.append("]");
        if (!status) return status;
        base = SessionJournal::baseOf(out.fd(), uint64_t(out.size()));
        if (!base) return Status(Error{"Could not read back the new " + file_.path().filename().string(), EIO});
        // A journal found after a kill between this file and the next
        // journal goes on from here: its lines before are all in this file.
        // Without the line, it is only kept aside.
        if (reopenJournal()) (void)journal_.markFollowed(*base);
        return success();
    });
    if (!file) return std::nullopt;
    pathKnown_ = true;
    lastFile_ = std::move(*file);
    lastFileBase_ = base;
    if (::fstat(lastFile_.get(), &lastFileStat_) != 0) {
        lastFile_.reset();
        spans.clear();
    }
    return spans;
}

bool SessionPersistence::reopenJournal() {
    if (journal_.isOpen()) return true;
    const std::optional<uint64_t> wholeBytes = std::exchange(journalWholeBytes_, std::nullopt);
    return wholeBytes && journal_.resume(*wholeBytes);
}

bool SessionPersistence::startJournal() {
    if (!lastFile_.isOpen()) return false;
    if (!lastFileBase_) lastFileBase_ = SessionJournal::baseOf(lastFile_.get(), uint64_t(lastFileStat_.st_size));
    return lastFileBase_ && journal_.start(*lastFileBase_, lastFileStat_);
}

bool SessionPersistence::lastFileUnchanged() const {
    struct stat now {};
    if (!lastFile_.isOpen() || ::fstat(lastFile_.get(), &now) != 0) return false;
    return now.st_size == lastFileStat_.st_size && sameTime(now.st_mtim, lastFileStat_.st_mtim) &&
           sameTime(now.st_ctim, lastFileStat_.st_ctim);
}

bool SessionPersistence::lastFileAtPath() const {
    struct stat atPath {};
    return lastFile_.isOpen() && ::stat(file_.path().c_str(), &atPath) == 0 && atPath.st_dev == lastFileStat_.st_dev &&
           atPath.st_ino == lastFileStat_.st_ino;
}

bool SessionPersistence::lastFileWrittenInto() const {
    struct stat now {};
    if (!lastFile_.isOpen() || ::fstat(lastFile_.get(), &now) != 0) return false;
    return now.st_size != lastFileStat_.st_size || !sameTime(now.st_mtim, lastFileStat_.st_mtim);
}

void SessionPersistence::settleFile() {
    if (!pathKnown_ || (lastFileAtPath() && !lastFileWrittenInto())) return;
    struct stat there {};
    if (::stat(file_.path().c_str(), &there) == 0 && there.st_dev == keptStat_.st_dev &&
        there.st_ino == keptStat_.st_ino && there.st_size == keptStat_.st_size &&
        sameTime(there.st_mtim, keptStat_.st_mtim))
        return;  // kept already
    // What the last file held is known only while nothing wrote into it.
    const int known = lastFile_.isOpen() && !lastFileWrittenInto() ? lastFile_.get() : -1;
    auto kept = file_.keepAsideUnlessPartOf(known);
    if (!kept) return;
    keptStat_ = there;
    logToSystem("another program replaced sessions.json: kept that file aside as " + kept->filename().string());
    fileKeptAside_ = std::move(kept);
}

}  // namespace quillaro
