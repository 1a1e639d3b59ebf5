// An audio server of the test's own: PulseAudio with a null sink (nothing
// plays aloud), listening on a socket in a folder of its own and gone with
// the test, which may end it, start it again or stop it where it is. A
// program given its environment plays through it; streams() counts the
// playback streams it holds, as `pactl list sink-inputs` lists them.
#pragma once

#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

class AudioServer {
public:
    AudioServer() : socket_((folder_.path() / "native").string()) { ready_ = start(); }
    ~AudioServer() {
        resume();
        end(SIGTERM);
    }

    // Ends the server, as pulseaudio -k or a crash does (SIGTERM, SIGKILL).
    void end(int signal) {
        if (!daemon_) return;
        daemon_->signal(signal);
        daemon_->wait();
        daemon_.reset();
    }
    // Starts it again on the same socket, as the desktop does after an end;
    // whether it answers.
    bool start() {
        const std::string home = folder_.path().string();
        std::filesystem::remove(socket_);
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--log-target=stderr", "--log-level=error",
                                     "--load=module-null-sink sink_name=quiet",
                                     "--load=module-native-protocol-unix socket=" + socket_},
            // Off the session bus: PulseAudio takes a name there, and another
            // test's server started at the same time would find it taken and quit.
            std::map<std::string, std::string>{
                {"HOME", home}, {"XDG_RUNTIME_DIR", home}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
        return eventually([&] { return !pactl({"info"}).empty(); }, 20);
    }
    // Stops it where it is (it answers nothing, and nobody is told), and lets it go on.
    void pause() {
        if (daemon_) daemon_->signal(SIGSTOP);
    }
    void resume() {
        if (daemon_) daemon_->signal(SIGCONT);
    }

    bool ready() const { return ready_; }
    // The environment of a program that should play through this server.
    std::map<std::string, std::string> environment() const { return {{"PULSE_SERVER", "unix:" + socket_}}; }
    // The playback streams open now.
    int streams() const {
        std::istringstream lines(pactl({"list", "short", "sink-inputs"}));
        int count = 0;
        for (std::string line; std::getline(lines, line);) count += !line.empty();
        return count;
    }

private:
    std::string pactl(std::vector<std::string> arguments) const {
        // Its complaints while the server starts stay out of the test's log.
        arguments.insert(arguments.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", "/usr/bin/pactl"});
        ChildProcess tool(arguments, environment());
        return tool.readToEnd(10);
    }

    TempDir folder_{"qv-audio"};
    std::string socket_;
    std::unique_ptr<ChildProcess> daemon_;
    bool ready_ = false;
};

}  // namespace quillaro::testing
