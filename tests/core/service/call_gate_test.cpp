// The gate that keeps connection threads out of a service that is going.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>

#include "core/service/call_gate.h"

namespace quillaro {
namespace {

// A call that leaves by an exception still leaves: closing does not hang.
TEST(CallGate, ACallThatThrowsStillLeaves) {
    CallGate gate;
    try {
        auto pass = gate.enter();
        ASSERT_TRUE(pass);
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    auto closed = std::async(std::launch::async, [&] { gate.closeAndWait(); });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(gate.enter()) << "a call after the close is turned away";
}

TEST(CallGate, CloseWaitsForTheCallInside) {
    CallGate gate;
    std::optional<CallGate::Pass> inside(gate.enter());
    auto closed = std::async(std::launch::async, [&] { gate.closeAndWait(); });
    EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    inside.reset();
    EXPECT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace quillaro
