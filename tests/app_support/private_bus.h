// A D-Bus session bus of the test's own, gone with it, so that tests which
// own well-known names never meet each other on a shared bus.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <atomic>
#include <map>
#include <string>

#include "e2e/child_process.h"

namespace quillaro::testing {

class PrivateBus {
public:
    PrivateBus() : daemon_({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}) {
        address_ = daemon_.readLine(10).value_or("");
    }
    ~PrivateBus() {
        if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
        daemon_.signal(SIGTERM);
        daemon_.wait();
    }

    bool running() const { return !address_.empty(); }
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

private:
    ChildProcess daemon_;
    std::string address_;
    QString connectionName_;
};

}  // namespace quillaro::testing
