// A child program for the end-to-end tests: started with an argument vector
// and extra environment, its standard input and output on pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillaro::testing {

class ChildProcess {
public:
    // Starts `argv` with the environment of this process plus `extraEnv`;
    // with `ownGroup`, in a process group of its own.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
                 bool ownGroup = false) {
        // A child that exits without reading its input (bad arguments) must not
        // end the test with SIGPIPE: the write then fails with EPIPE instead.
        static const bool ignorePipeSignals = (::signal(SIGPIPE, SIG_IGN), true);
        (void)ignorePipeSignals;
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (!extraEnv.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        args.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (ownGroup) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }

    ~ChildProcess() {
        closeInput();
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void send(const std::string& text) {
        size_t offset = 0;
        while (input_ >= 0 && offset < text.size()) {
            ssize_t n = ::write(input_, text.data() + offset, text.size() - offset);
            if (n <= 0) return;
            offset += static_cast<size_t>(n);
        }
    }

    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    // The next line of standard output without its line feed; absent at the
    // end of the output or when nothing arrives within `timeout` seconds.
    std::optional<std::string> readLine(double timeout = 10) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
        while (true) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (!fill(deadline)) return std::nullopt;
        }
    }

    // Everything the child writes until it closes its output.
    std::string readToEnd(double timeout = 30) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
        while (fill(deadline)) {
        }
        std::string all = std::move(buffer_);
        buffer_.clear();
        return all;
    }

    // Signals the child while it has not been waited for (its number may
    // belong to another process after that).
    void signal(int sig) {
        if (pid_ > 0 && !status_) ::kill(pid_, sig);
    }
    // Signals every process of the child's own group (started with `ownGroup`).
    void signalGroup(int sig) {
        if (pid_ > 0) ::kill(-pid_, sig);
    }
    // Whether the child, and every process it left behind, closed its output.
    bool outputEnded() const { return outputEnded_; }

    // The raw wait status.
    int wait() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
        return status_.value_or(-1);
    }

    // The exit code, or -1 when the child did not exit normally.
    int exitCode() {
        int status = wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The exit code once the child ends within `seconds`; a child still
    // running then is killed, and gives none.
    std::optional<int> exitCodeWithin(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!status_ && pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                wait();
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exitCode();
    }

private:
    bool fill(std::chrono::steady_clock::time_point deadline) {
        if (output_ < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{output_, POLLIN, 0};
        int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) return true;
        if (ready <= 0) return false;
        char chunk[4096];
        ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n == 0) outputEnded_ = true;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::optional<int> status_;
    bool outputEnded_ = false;
};

}  // namespace quillaro::testing
