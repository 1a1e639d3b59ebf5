// The running Quillaro with notifications on, beside the tests' notification
// server on a bus of its own.
#pragma once

#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {

class NotifyingApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.running());
        ASSERT_TRUE(server.ready());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true})");
        ASSERT_TRUE(whole.start());
    }

    PrivateBus bus;
    NotificationServerProcess server{bus.environment()};
    WholeApp whole{bus.environment()};
};

}  // namespace quillaro::testing
