// quillaro-service-host --home DIR: runs the session service without any
// window. It prints "ready" once the hook server listens, one JSON line per
// alert, and answers the commands it reads from standard input, one per line,
// until "quit", the end of its input, or SIGINT or SIGTERM.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/connections/connection_manager.h"
#include "core/model/quillaro_paths.h"
#include "core/service/quillaro_service.h"
#include "service_host/command_table.h"
#include "service_host/connection_commands.h"
#include "service_host/host_output.h"
#include "service_host/service_commands.h"

namespace quillaro {
namespace {

constexpr const char* kUsage = "usage: quillaro-service-host [--home DIR]";

// The home folder: --home DIR, else QUILLARO_HOME, else the user's home.
std::optional<std::filesystem::path> homeFromArguments(int argc, char** argv) {
    std::optional<std::filesystem::path> home;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--home" && i + 1 < argc) home = argv[++i];
        else return std::nullopt;
    }
    if (home) return home;
    if (const char* env = std::getenv("QUILLARO_HOME"); env && *env) return std::filesystem::path(env);
    return QuillaroPaths::userHome();
}

// Reads commands until one asks to quit, the input ends or a signal comes.
void serve(const CommandTable& commands, HostOutput& output, int signals) {
    std::string pending;
    auto onError = [&](const std::string& message) { output.error(message); };
    while (true) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) return;
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char chunk[4096];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!commands.run(line, onError)) return;
        }
    }
}

int run(int argc, char** argv) {
    auto home = homeFromArguments(argc, argv);
    if (!home) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves them to
    // the command loop.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    HostOutput output(STDOUT_FILENO);
    QuillaroService service{QuillaroPaths(*home)};
    service.setOnAlert([&output](const Alert& alert) { output.json(alertLine(alert)); });
    if (auto started = service.start(); !started) {
        std::cerr << "quillaro-service-host: the hook service could not start: " << started.error().message << "\n";
        return 1;
    }
    output.line("ready");

    CommandTable commands;
    addServiceCommands(commands, service, output);
    ConnectionManager connections(QuillaroPaths(*home), std::nullopt, ConnectionFiles::helperBesideExecutable());
    addConnectionCommands(commands, connections, output);
    serve(commands, output, signals);
    service.stop();
    return 0;
}

}  // namespace
}  // namespace quillaro

int main(int argc, char** argv) { return quillaro::run(argc, argv); }
