#include "core/model/session_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

std::string headerLine(const struct stat& base) {
    JSONValue follows = JSONValue::object();
    follows.set("device", JSONValue::integer(int64_t(base.st_dev)));
    follows.set("inode", JSONValue::integer(int64_t(base.st_ino)));
    JSONValue header = JSONValue::object();
    header.set("follows", std::move(follows));
    return header.written() + "\n";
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

}  // namespace

std::string SessionJournal::changedLine(const Session& session) { return toJSON(session).written() + "\n"; }

std::string SessionJournal::removedLine(const SessionKey& key) {
    JSONValue line = JSONValue::object();
    line.set("removed", toJSON(key));
    return line.written() + "\n";
}

SessionJournal::Replay SessionJournal::replay(std::vector<Session>& sessions, const struct stat& base,
                                              uint64_t maxBytes) const {
    struct stat st{};
    auto opened = openRegularFile(path_, &st);
    if (!opened) return {};
    auto data = readFileStart(opened->get(), st, maxBytes, path_);
    if (!data) return {1, std::nullopt};
    const std::string_view text = *data;
    const size_t firstEnd = text.find('\n');
    // A journal of another sessions.json (one written since) holds nothing newer than it.
    if (firstEnd == std::string_view::npos || text.substr(0, firstEnd + 1) != headerLine(base)) return {};
    Replay replay;
    size_t start = firstEnd + 1;
    for (size_t end = text.find('\n', start); end != std::string_view::npos; end = text.find('\n', start)) {
        if (!applyLine(text.substr(start, end - start), sessions)) ++replay.unread;
        start = end + 1;
    }
    replay.wholeBytes = start;
    return replay;
}

Status SessionJournal::start(const struct stat& base) {
    fd_.reset();
    const std::string header = headerLine(base);
    auto file = AtomicFileWriter::create(path_, 0600);
    if (!file) return file.error();
    if (Status written = file->append(header); !written) return written;
    auto committed = file->commit();
    if (!committed) return committed.error();
    fd_ = std::move(*committed);
    size_ = header.size();
    return success();
}

Status SessionJournal::resume(uint64_t wholeBytes) {
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    // A line cut short would join the next one written.
    if (!fd_.isOpen() || ::ftruncate(fd_.get(), off_t(wholeBytes)) != 0) {
        fd_.reset();
        return systemError("Could not open " + path_.string(), errno);
    }
    size_ = wholeBytes;
    return success();
}

Status SessionJournal::append(std::string_view lines) {
    Status status = [&]() -> Status {
        for (size_t done = 0; done < lines.size();) {
            const ssize_t n = ::pwrite(fd_.get(), lines.data() + done, lines.size() - done, off_t(size_ + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return systemError("Could not write " + path_.string(), n < 0 ? errno : EIO);
            done += size_t(n);
        }
        if (::fdatasync(fd_.get()) != 0) return systemError("Could not write " + path_.string(), errno);
        return success();
    }();
    if (!status) {
        fd_.reset();
        return status;
    }
    size_ += lines.size();
    return success();
}

void SessionJournal::remove() {
    fd_.reset();
    size_ = 0;
    ::unlink(path_.c_str());
}

}  // namespace quillaro
