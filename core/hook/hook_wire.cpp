#include "core/hook/hook_wire.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <tuple>

#include "core/base/clock.h"
#include "core/base/growing_read.h"
#include "core/base/text.h"
#include "core/json/json_coding.h"

namespace quillaro {

bool HookRequest::operator==(const HookRequest& other) const {
    const auto fields = [](const HookRequest& r) {
        return std::tie(r.agent, r.event, r.pid, r.host, r.agentPid, r.noHold, r.environment);
    };
    return fields(*this) == fields(other) && *payload == *other.payload;
}

}  // namespace quillaro

namespace quillaro::Wire {
namespace {

constexpr int64_t kVersion = 1;
// One wait on the socket lasts at most this long; longer time-outs loop.
constexpr double kPollSliceSeconds = 3600;
constexpr double kWantedCheckSeconds = 0.25;

// The written form of an object as one line: the platform writer, any
// ill-formed UTF-8 repaired, a line feed at the end.
std::string line(const JSONValue& object) {
    std::string text = object.written();
    if (!isValidUTF8(text)) text = repairUTF8(text);
    text += '\n';
    return text;
}

// The top-level object of a line whose "v" is 1.
std::optional<JSONValue> versionedObject(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    auto parsed = JSONValue::parseData(line);
    if (!parsed.ok() || !parsed->isObject()) return std::nullopt;
    const JSONValue* version = parsed->get("v");
    if (!version || version->int64Value() != kVersion) return std::nullopt;
    return std::move(parsed).value();
}

// A whole number that fits 32 bits; anything else counts as missing.
std::optional<int32_t> int32Member(const JSONValue& object, std::string_view key) {
    int value = 0;
    const JSONValue* member = object.get(key);
    if (member && fromJSON(*member, value)) return value;
    return std::nullopt;
}

const std::string* stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.get(key);
    return member ? member->stringValue() : nullptr;
}

// The members every request line starts with, in this order.
JSONObjectBuilder requestStart(std::string_view secret) {
    JSONObjectBuilder builder;
    builder.add("v", kVersion).add("secret", secret);
    return builder;
}

}  // namespace

std::optional<sockaddr_un> makeAddress(std::string_view socketPath) {
    // An empty path would name an abstract socket on Linux; a NUL would cut the path short.
    if (socketPath.empty() || socketPath.size() > kMaxSocketPathBytes ||
        socketPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    return address;
}

std::string encode(const HookRequest& request, std::string_view secret) {
    JSONObjectBuilder builder = requestStart(secret);
    builder.add("agent", request.agent)
        .add("event", request.event)
        .add("pid", request.pid)
        .add("payload", request.payload && request.payload->isObject() ? *request.payload : JSONValue::object())
        .add("host", request.host)
        .add("agentPid", request.agentPid);
    if (request.noHold) builder.add("noHold", true);
    if (!request.environment.empty()) {
        JSONValue environment = JSONValue::object();
        for (const auto& [name, value] : request.environment) environment.set(name, JSONValue::string(value));
        builder.add("environment", environment);
    }
    return line(builder.build());
}

std::string requestPrefix(std::string_view secret) {
    std::string text = line(requestStart(secret).build());
    text.resize(text.size() - 2);  // the closing brace and line feed: more members follow
    return text;
}

std::optional<DecodedRequest> decode(std::string_view text) {
    auto object = versionedObject(text);
    if (!object) return std::nullopt;
    const std::string* secret = stringMember(*object, "secret");
    const std::string* agent = stringMember(*object, "agent");
    const std::string* event = stringMember(*object, "event");
    if (!secret || !agent || !event) return std::nullopt;

    DecodedRequest decoded{*secret, HookRequest{.agent = *agent, .event = *event}};
    HookRequest& request = decoded.request;
    if (JSONValue* payload = object->get("payload"); payload && payload->isObject())
        request.payload = std::make_shared<const JSONValue>(std::move(*payload));
    request.pid = int32Member(*object, "pid").value_or(0);
    if (const std::string* host = stringMember(*object, "host")) request.host = *host;
    request.agentPid = int32Member(*object, "agentPid");
    if (const JSONValue* noHold = object->get("noHold")) request.noHold = noHold->boolValue().value_or(false);
    // Only text values; a variable given twice keeps neither, as its value is in doubt.
    if (const JSONValue* environment = object->get("environment"); environment && environment->isObject()) {
        std::map<std::string, int> seen;
        for (const JSONValue::Member& member : *environment->objectPairs()) {
            ++seen[member.key];
            if (const std::string* value = member.value.stringValue()) request.environment[member.key] = *value;
        }
        for (const auto& [name, count] : seen)
            if (count > 1) request.environment.erase(name);
    }
    return decoded;
}

std::string encode(const HookResponse& response) {
    return line(JSONObjectBuilder()
                    .add("v", kVersion)
                    .add("stdout", response.output.stdoutText)
                    .add("exit", response.output.exitCode)
                    .build());
}

std::optional<HookResponse> decodeResponse(std::string_view text) {
    auto object = versionedObject(text);
    if (!object) return std::nullopt;
    HookResponse response;
    if (const std::string* out = stringMember(*object, "stdout")) response.output.stdoutText = *out;
    response.output.exitCode = int32Member(*object, "exit").value_or(0);
    return response;
}

std::optional<std::string> readLine(int fd, double timeoutSeconds, std::string start,
                                    const std::function<bool()>& stillWanted) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    const double slice = stillWanted ? kWantedCheckSeconds : kPollSliceSeconds;
    std::string accumulated = std::move(start);
    // A line begun already is read on without a wait first: its rest has
    // usually come with its start. A line not begun is waited for.
    for (bool waits = accumulated.empty();; waits = true) {
        double remaining = deadline - monotonicSeconds();
        if (remaining <= 0) return std::nullopt;
        if (waits) {
            // Rounded up, so a wait never ends just short of the deadline and spins.
            int milliseconds = static_cast<int>(std::ceil(std::min(remaining, slice) * 1000));
            pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
            int ready = ::poll(&waiting, 1, milliseconds);
            if (ready == 0) {  // a slice ran out; the loop checks the real deadline
                if (stillWanted && !stillWanted()) return std::nullopt;
                continue;
            }
            if (ready < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
        }
        const size_t had = accumulated.size();
        const ssize_t count = readAppending(accumulated, [fd, waits](char* buffer, size_t size) {
            return ::recv(fd, buffer, size, waits ? 0 : MSG_DONTWAIT);
        });
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        if (count == 0) {
            if (accumulated.empty()) return std::nullopt;
            return accumulated;  // a last line needs no line feed
        }
        if (size_t end = accumulated.find('\n', had); end != std::string::npos) {
            accumulated.resize(end);
            return accumulated;
        }
        if (accumulated.size() > kMaxLineBytes) return std::nullopt;
    }
}

bool waitAwake(int fd, double seconds) {
    const double until = monotonicSeconds() + seconds;
    for (;;) {
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&readable, 1, 0) != 0) return true;  // readable, hung up, or an error for the caller to meet
        if (monotonicSeconds() >= until) return false;
        ::sched_yield();
    }
}

bool writeAll(int fd, std::string_view bytes) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        ssize_t count = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        offset += static_cast<size_t>(count);
    }
    return true;
}

std::optional<uid_t> peerUserId(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

}  // namespace quillaro::Wire
