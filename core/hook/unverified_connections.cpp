#include "core/hook/unverified_connections.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace quillaro {

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

UnverifiedConnections::UnverifiedConnections(std::string prefix, size_t capacity, double timeout)
    : prefix_(std::move(prefix)), capacity_(std::max<size_t>(capacity, 1)), timeout_(timeout) {}

std::optional<int> UnverifiedConnections::add(int fd, double now) {
    std::optional<int> dropped;
    if (held_.size() >= capacity_) {
        auto quietest = std::min_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
            return a.second.lastHeard < b.second.lastHeard;
        });
        dropped = quietest->first;
        held_.erase(quietest);
    }
    held_[fd] = Held{{}, now + timeout_, now};
    return dropped;
}

UnverifiedConnections::Verdict UnverifiedConnections::read(int fd, double now) {
    auto found = held_.find(fd);
    // Let go of already (an event that came with its eviction): nothing to do.
    if (found == held_.end()) return Verdict{Verdict::Kind::waiting, {}, 0};
    Held& held = found->second;
    auto letGo = [&](Verdict::Kind kind) {
        Verdict verdict{kind, std::move(held.bytes), held.deadline};
        held_.erase(found);
        return verdict;
    };
    for (;;) {
        // Never more than the prefix: the rest of the line is read once the secret has been shown.
        char buffer[256];
        const size_t wanted = std::min(sizeof buffer, prefix_.size() - held.bytes.size());
        ssize_t count = ::recv(fd, buffer, wanted, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Verdict{Verdict::Kind::waiting, {}, 0};
        if (count <= 0) return letGo(Verdict::Kind::refused);
        held.lastHeard = now;
        std::string_view arrived(buffer, static_cast<size_t>(count));
        // A line that ends before the prefix does cannot be a request.
        if (arrived.find('\n') != std::string_view::npos) return letGo(Verdict::Kind::refused);
        held.bytes.append(arrived);
        if (held.bytes.size() < prefix_.size()) continue;
        // Judged whole, never byte by byte, so a refusal tells nothing about where a guess went wrong.
        return letGo(constantTimeEqual(held.bytes, prefix_) ? Verdict::Kind::verified : Verdict::Kind::refused);
    }
}

std::vector<int> UnverifiedConnections::expire(double now) {
    std::vector<int> expired;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        expired.push_back(it->first);
        it = held_.erase(it);
    }
    return expired;
}

std::optional<double> UnverifiedConnections::nextDeadline() const {
    std::optional<double> next;
    for (const auto& [fd, held] : held_)
        if (!next || held.deadline < *next) next = held.deadline;
    return next;
}

std::vector<int> UnverifiedConnections::releaseAll() {
    std::vector<int> all;
    for (const auto& [fd, held] : held_) all.push_back(fd);
    held_.clear();
    return all;
}

}  // namespace quillaro
