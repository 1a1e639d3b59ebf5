// The fake notification server (tests/tools) as a child process on a given
// bus: the test reads what it was sent and makes it answer as the user would.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/json/json_value.h"
#include "e2e/child_process.h"

namespace quillaro::testing {

class NotificationServerProcess {
public:
    // `name` and `vendor`: the server's own and its vendor's, as GetServerInformation gives them.
    NotificationServerProcess(const std::map<std::string, std::string>& environment,
                              const std::string& capabilities = "actions,body",
                              const std::string& name = "fake-notification-server",
                              const std::string& vendor = "Quillaro tests")
        : process_({std::string(QV_BIN_DIR) + "/fake-notification-server", "--capabilities", capabilities, "--name",
                    name, "--vendor", vendor},
                   environment) {
        auto ready = next("ready");
        ready_ = ready.has_value();
    }

    bool ready() const { return ready_; }
    // Ends the server, as when it crashes or its bus goes.
    void stop() {
        process_.signal(SIGTERM);
        process_.wait();
    }

    // The next line of the server whose "event" is `event`; other lines stay
    // for later calls. Absent when none comes within `timeout` seconds.
    std::optional<JSONValue> next(const std::string& event, double timeout = 15) { return nextOf({event}, timeout); }
    // The next line whose "event" is any of `events`: which of them came first.
    std::optional<JSONValue> nextOf(const std::vector<std::string>& events, double timeout = 15) {
        const auto wanted = [&](const JSONValue& line) {
            return std::any_of(events.begin(), events.end(), [&](const std::string& event) { return isEvent(line, event); });
        };
        for (auto kept = backlog_.begin(); kept != backlog_.end(); ++kept) {
            if (!wanted(*kept)) continue;
            JSONValue found = *kept;
            backlog_.erase(kept);
            return found;
        }
        while (auto line = process_.readLine(timeout)) {
            auto json = JSONValue::parse(*line);
            if (!json.ok()) continue;
            if (wanted(*json)) return *json;
            backlog_.push_back(*json);
        }
        return std::nullopt;
    }

    // Runs a command ("action 3 allow", "click 3 allow", "forge 3 allow",
    // "expire 3", "act-on-next allow before") and waits until the server did it.
    bool command(const std::string& line) {
        process_.send(line + "\n");
        return next("done").has_value();
    }

private:
    static bool isEvent(const JSONValue& line, const std::string& event) {
        const JSONValue* name = line.get("event");
        return name && name->stringValue() && *name->stringValue() == event;
    }

    ChildProcess process_;
    std::vector<JSONValue> backlog_;
    bool ready_ = false;
};

}  // namespace quillaro::testing
