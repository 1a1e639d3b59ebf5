// The hook server's connections before they have shown the secret. One
// thread reads them all without ever waiting on one, taking in no more than
// the first bytes of a request line, which carry the secret: a connection
// that stays silent costs a descriptor and a few bytes, never a thread, and
// cannot keep a caller that shows the secret waiting behind it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillaro {

class UnverifiedConnections {
public:
    // `prefix` is what every request line with the secret begins with
    // (Wire::requestPrefix). At most `capacity` connections are held, each
    // for at most `timeout` seconds from when it was taken.
    UnverifiedConnections(std::string prefix, size_t capacity, double timeout);

    // Takes a newly accepted connection, which is read without waiting
    // whether or not it blocks. At capacity the one
    // heard from least recently is let go first, to make room: its
    // descriptor is returned for the caller to close.
    std::optional<int> add(int fd, double now);

    struct Verdict {
        enum class Kind { waiting, verified, refused };
        Kind kind = Kind::waiting;
        std::string bytes;    // verified: the line's first bytes, read already
        double deadline = 0;  // verified: when the rest of the line is due
    };
    // Reads what has arrived on a held connection. A verified or refused one
    // is let go (the caller serves or closes it); a refused one has sent
    // something other than the secret's prefix, or hung up. A descriptor not
    // held (let go already) is waiting: the caller must not close it again.
    Verdict read(int fd, double now);

    // Lets go of the connections whose time has run out by `now` and returns them.
    std::vector<int> expire(double now);
    // When the next held connection's time runs out; absent when none is held.
    std::optional<double> nextDeadline() const;
    // Lets go of every connection and returns them.
    std::vector<int> releaseAll();
    size_t size() const { return held_.size(); }

private:
    struct Held {
        std::string bytes;
        double deadline = 0;
        double lastHeard = 0;
    };

    const std::string prefix_;
    const size_t capacity_;
    const double timeout_;
    std::unordered_map<int, Held> held_;
};

// Compares two secrets in time that does not depend on where they differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace quillaro
