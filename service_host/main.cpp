// quillaro-service-host [--home DIR]: runs the session service without any
// window. It prints "ready" once the hook server listens, one JSON line per
// notice (files kept aside at start, the state folder made again), per
// alert and per held request that expired, and answers the commands it reads
// from standard input, one per line. The end of that input ends the commands
// only: the service keeps answering hooks until "quit", SIGINT, SIGTERM or
// SIGHUP (the terminal it ran in closed).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "core/base/descriptor_limit.h"
#include "core/base/heap_room.h"
#include "core/connections/connection_manager.h"
#include "core/model/quillaro_paths.h"
#include "core/service/quillaro_service.h"
#include "service_host/command_reader.h"
#include "service_host/command_table.h"
#include "service_host/connection_commands.h"
#include "service_host/host_output.h"
#include "service_host/service_commands.h"

namespace quillaro {
namespace {

constexpr const char* kUsage = "usage: quillaro-service-host [--home DIR]";

// The paths by the rule every program follows; --home DIR names the home
// folder of Quillaro's state explicitly. Absent on any other argument.
std::optional<QuillaroPaths> pathsFromArguments(int argc, char** argv) {
    std::optional<std::filesystem::path> home;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--home" && i + 1 < argc) home = argv[++i];
        else return std::nullopt;
    }
    return QuillaroPaths::forThisUser(home);
}

// SIGINT, SIGTERM and SIGHUP as a descriptor to poll. Blocked before any thread
// starts, so that every thread leaves them to the command loop.
int stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

// Runs one line; false when it asks to quit.
bool runLine(const CommandReader::Line& line, const CommandTable& commands, HostOutput& output) {
    if (line.tooLong) {
        output.error("A command line is limited to 1 MiB; a longer one was ignored.");
        return true;
    }
    return commands.run(line.text, [&](const std::string& message) { output.error(message); });
}

// Runs commands until one asks to quit or a stop signal comes. Once the
// input ends, only a signal stops the host.
void serve(const CommandTable& commands, HostOutput& output, int signals) {
    CommandReader reader;
    bool reading = true;
    while (true) {
        // A negative descriptor is left out of the poll.
        pollfd fds[2] = {{signals, POLLIN, 0}, {reading ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents & POLLIN) return;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[65536];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            reading = false;
            if (auto last = reader.finish(); last && !runLine(*last, commands, output)) return;
            continue;
        }
        reader.append(std::string_view(chunk, static_cast<size_t>(n)));
        while (auto line = reader.next())
            if (!runLine(*line, commands, output)) return;
    }
}

int run(int argc, char** argv) {
    auto paths = pathsFromArguments(argc, argv);
    if (!paths) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    const int signals = stopSignals();
    raiseDescriptorLimit();
    // A reader of the output that goes away must not stop the service.
    ::signal(SIGPIPE, SIG_IGN);

    HostOutput output(STDOUT_FILENO);
    // Before the service, whose work queue may still call on it while it stops.
    ConnectionManager connections(*paths, std::nullopt, ConnectionFiles::helperBesideExecutable());
    // The allocator's thresholds are the whole process's, so the program that
    // owns the heap, not the service, makes room at its top for the start's
    // burst of saved chats; it goes once the service has started.
    auto room = std::make_unique<HeapRoom>(QuillaroService::startBurstBytes(*paths));
    QuillaroService service{*paths};
    auto notice = [&output](const std::string& text) {
        JSONValue line = JSONValue::object();
        line.set("notice", JSONValue::string(text));
        output.json(line);
    };
    service.setOnStateFolderRemade([&connections, &output, notice] {
        if (auto restored = connections.restoreOwnFiles(); !restored) output.error(restored.error().message);
        notice(QuillaroService::stateFolderRemadeText);
    });
    service.setOnNotice(notice);
    service.setOnAlert([&output](const Alert& alert) { output.json(alertLine(alert)); });
    service.setOnRequestEnded([&output](const QuillaroService::EndedRequest& ended) {
        if (auto line = expiredLine(ended)) output.json(*line);
    });
    const auto started = service.start();
    room.reset();
    if (!started) {
        std::cerr << "quillaro-service-host: the hook service could not start: " << started.error().message << "\n";
        return 1;
    }
    output.line("ready");
    if (const auto& kept = service.keptAsideText()) notice(*kept);

    CommandTable commands;
    addServiceCommands(commands, service, output);
    addConnectionCommands(commands, connections, output);
    serve(commands, output, signals);
    service.stop();
    return 0;
}

}  // namespace
}  // namespace quillaro

int main(int argc, char** argv) { return quillaro::run(argc, argv); }
