#include "core/model/session_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/base/xxh64.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

// Every line naming a file begins so; no chat's line does.
constexpr std::string_view kFollows = R"({"follows":)";

std::string followsLine(JSONValue follows) {
    JSONValue line = JSONValue::object();
    line.set("follows", std::move(follows));
    return line.written() + "\n";
}

// The older builds' first line: the file by its device and inode.
std::string placeLine(const struct stat& status) {
    JSONValue follows = JSONValue::object();
    follows.set("device", JSONValue::integer(int64_t(status.st_dev)));
    follows.set("inode", JSONValue::integer(int64_t(status.st_ino)));
    return followsLine(std::move(follows));
}

std::string contentLine(const SessionJournal::Base& base) {
    char hex[16];
    auto end = std::to_chars(hex, hex + sizeof hex, base.hash, 16).ptr;
    JSONValue follows = JSONValue::object();
    follows.set("bytes", JSONValue::integer(int64_t(base.bytes)));
    follows.set("xxh64", JSONValue::string(std::string(size_t(16 - (end - hex)), '0') + std::string(hex, end)));
    return followsLine(std::move(follows));
}

// The file a line names by content, if it does.
std::optional<SessionJournal::Base> namedContent(std::string_view line) {
    auto json = JSONValue::parseData(line);
    const JSONValue* follows = json ? json->get("follows") : nullptr;
    const JSONValue* bytes = follows ? follows->get("bytes") : nullptr;
    const JSONValue* hash = follows ? follows->get("xxh64") : nullptr;
    const std::string* hex = hash ? hash->stringValue() : nullptr;
    if (!bytes || !hex || hex->size() != 16) return std::nullopt;
    const int64_t length = bytes->int64Value().value_or(-1);
    if (length < 0) return std::nullopt;
    SessionJournal::Base base{uint64_t(length), 0};
    if (std::from_chars(hex->data(), hex->data() + hex->size(), base.hash, 16).ptr != hex->data() + hex->size())
        return std::nullopt;
    return base;
}

// Applies one line to the chats; false for a line that is not one.
bool applyLine(std::string_view line, std::vector<Session>& sessions) {
    if (!isValidUTF8(line)) return false;
    auto json = JSONValue::parseData(line);
    if (!json) return false;
    auto sameKey = [](const SessionKey& key) { return [&key](const Session& s) { return s.key == key; }; };
    if (const JSONValue* removed = json->get("removed")) {
        SessionKey key;
        if (!fromJSON(*removed, key)) return false;
        std::erase_if(sessions, sameKey(key));
        return true;
    }
    Session session;
    if (!fromJSON(std::move(*json), session)) return false;
    auto found = std::find_if(sessions.begin(), sessions.end(), sameKey(session.key));
    if (found != sessions.end()) *found = std::move(session);
    else sessions.push_back(std::move(session));
    return true;
}

// Calls `each` with every whole line of `text` from `start` on and the
// offset after it; returns where the whole lines end.
template <class Each>
size_t forEachLine(std::string_view text, size_t start, Each each) {
    for (size_t end = text.find('\n', start); end != std::string_view::npos; end = text.find('\n', start)) {
        each(text.substr(start, end - start), end + 1);
        start = end + 1;
    }
    return start;
}

}  // namespace

std::optional<SessionJournal::Base> SessionJournal::baseOf(int fd, uint64_t bytes) {
    // A piece at a time, no larger than the file.
    const size_t piece = size_t(std::min<uint64_t>(uint64_t(1) << 20, std::max<uint64_t>(bytes, 1)));
    const auto room = std::make_unique_for_overwrite<char[]>(piece);
    Xxh64 hash;
    for (uint64_t done = 0; done < bytes;) {
        const ssize_t n = ::pread(fd, room.get(), size_t(std::min<uint64_t>(piece, bytes - done)), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        hash.add({room.get(), size_t(n)});
        done += uint64_t(n);
    }
    return Base{bytes, hash.digest()};
}

std::string SessionJournal::changedLine(const Session& session) { return toJSON(session).written() + "\n"; }

std::string SessionJournal::removedLine(const SessionKey& key) {
    JSONValue line = JSONValue::object();
    line.set("removed", toJSON(key));
    return line.written() + "\n";
}

SessionJournal::Replay SessionJournal::replay(std::vector<Session>& sessions, const File& file) {
    appending_ = false;
    fd_.reset();
    auto data = file_.read(nullptr, &fd_);
    Replay replay;
    if (!data) {
        replay.unread = 1;  // kept aside as it is
        return replay;
    }
    if (!*data) return {};
    const std::string_view text = **data;

    // Where the lines to read begin: after the last line naming the file by
    // content; in an older build's journal, after its first line.
    std::optional<size_t> from, fromPlace;
    bool namesContent = false;
    size_t changes = 0;
    // The file is hashed once, and only for a line that names its length.
    std::optional<Base> fileBase;
    bool hashed = false;
    auto isFile = [&](const Base& base) {
        if (file.fd < 0 || base.bytes != uint64_t(file.status.st_size)) return false;
        if (!std::exchange(hashed, true)) fileBase = baseOf(file.fd, base.bytes);
        return fileBase == base;
    };
    forEachLine(text, 0, [&](std::string_view line, size_t next) {
        if (!line.starts_with(kFollows)) {
            ++changes;
        } else if (auto base = namedContent(line)) {
            namesContent = true;
            if (isFile(*base)) from = next;
        } else if (next == line.size() + 1 && file.fd >= 0 && text.substr(0, next) == placeLine(file.status)) {
            fromPlace = next;
        }
    });
    if (!namesContent) from = fromPlace;
    if (!from) {
        if (changes == 0) return {};  // nothing in it to keep
        file_.markDamaged();
        replay.unread = changes;
        return replay;
    }

    replay.current = namesContent;
    replay.wholeBytes = forEachLine(text, *from, [&](std::string_view line, size_t) {
        if (line.starts_with(kFollows)) return;
        if (applyLine(line, sessions)) ++replay.changes;
        else ++replay.unread;
    });
    if (replay.unread) file_.markDamaged();
    return replay;
}

bool SessionJournal::isAtPath(int fd) const {
    struct stat held {}, there {};
    return ::fstat(fd, &held) == 0 && ::stat(file_.path().c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

bool SessionJournal::stillInPlace() {
    if (inPlace()) return true;
    displaced_ = std::move(fd_);
    appending_ = false;
    size_ = 0;
    return false;
}

void SessionJournal::settlePath() {
    if (fd_.isOpen() && isAtPath(fd_.get())) return;
    const ScopedFd displaced = fd_.isOpen() ? std::move(fd_) : std::move(displaced_);
    // Another program's file, or one that holds what the journal did not:
    // the write or removal that follows replaces it only once it is kept.
    if (auto kept = file_.keepAsideUnlessPartOf(displaced.isOpen() ? displaced.get() : -1)) keptAside_ = std::move(kept);
}

Status SessionJournal::start(const Base& base, const struct stat& status) {
    settlePath();
    fd_.reset();
    appending_ = false;
    const std::string lines = placeLine(status) + contentLine(base);
    auto written = file_.write([&lines](AtomicFileWriter& out) { return out.append(lines); });
    if (!written) return written.error();
    fd_ = std::move(*written);
    appending_ = true;
    size_ = lines.size();
    return success();
}

Status SessionJournal::resume(uint64_t wholeBytes) {
    // Only the journal that was read is gone on with.
    if (!fd_.isOpen() || !stillInPlace()) return Error{file_.path().string() + " is not the journal read", ESTALE};
    ScopedFd resumed(::open(file_.path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    // A line cut short would join the next one written.
    if (!resumed.isOpen() || !isAtPath(fd_.get()) || ::ftruncate(resumed.get(), off_t(wholeBytes)) != 0)
        return systemError("Could not open " + file_.path().string(), errno);
    fd_ = std::move(resumed);
    appending_ = true;
    size_ = wholeBytes;
    return success();
}

Status SessionJournal::append(std::string_view lines) {
    Status status = [&]() -> Status {
        for (size_t done = 0; done < lines.size();) {
            const ssize_t n = ::pwrite(fd_.get(), lines.data() + done, lines.size() - done, off_t(size_ + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return systemError("Could not write " + file_.path().string(), n < 0 ? errno : EIO);
            done += size_t(n);
        }
        if (::fdatasync(fd_.get()) != 0) return systemError("Could not write " + file_.path().string(), errno);
        return success();
    }();
    if (!status) {
        appending_ = false;
        return status;
    }
    size_ += lines.size();
    return success();
}

Status SessionJournal::markFollowed(const Base& base) { return append(contentLine(base)); }

Status SessionJournal::remove() {
    appending_ = false;
    size_ = 0;
    settlePath();
    fd_.reset();
    return file_.remove();
}

}  // namespace quillaro
