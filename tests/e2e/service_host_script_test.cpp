// Runs the service host scenario script, which drives quillaro-service-host
// and quillaro-hook the way a shell user or another program would.
#include <gtest/gtest.h>

#include "child_process.h"

namespace quillaro::testing {
namespace {

TEST(ServiceHostScript, ScenarioPasses) {
    ChildProcess script({"/bin/bash", std::string(QV_SOURCE_DIR) + "/tests/e2e/service_host_scenario.sh", QV_BIN_DIR},
                        {});
    ASSERT_TRUE(script.started());
    script.closeInput();
    std::string output = script.readToEnd(120);
    EXPECT_EQ(script.exitCode(), 0) << output;
}

}  // namespace
}  // namespace quillaro::testing
