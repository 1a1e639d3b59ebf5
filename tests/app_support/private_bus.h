// A D-Bus session bus of the test's own, gone with it, so that tests which
// own well-known names never meet each other on a shared bus. It listens on
// a socket in a folder of its own, so that it can be restarted at the same
// address, as a desktop's session bus is, and starts no service on demand.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

class PrivateBus {
public:
    PrivateBus() : address_("unix:path=" + (folder_.path() / "bus").string()) { start(); }
    ~PrivateBus() {
        if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
        stop();
    }

    bool running() const { return running_; }
    const std::string& address() const { return address_; }
    // The environment of a program that should use this bus as its session bus.
    std::map<std::string, std::string> environment() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }

    // This process's connection to the bus.
    QDBusConnection connection() {
        if (connectionName_.isEmpty()) {
            static std::atomic<int> count{0};
            connectionName_ = QStringLiteral("qv-test-bus-%1").arg(++count);
        }
        return QDBusConnection::connectToBus(QString::fromStdString(address_), connectionName_);
    }

    // Ends the bus, dropping every connection, and starts a new one at the
    // same address; false when it did not come back.
    bool restart() {
        if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
        connectionName_.clear();
        stop();
        start();
        return running_;
    }

private:
    void start() {
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" QV_FIXTURES_DIR "/../../scripts/session-bus.conf",
                                     "--nofork", "--address=" + address_, "--print-address=1"},
            std::map<std::string, std::string>{});
        running_ = daemon_->readLine(10).has_value();
    }
    void stop() {
        daemon_->signal(SIGTERM);
        daemon_->wait();
    }

    TempDir folder_{"qv-bus"};
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    bool running_ = false;
    QString connectionName_;
};

}  // namespace quillaro::testing
