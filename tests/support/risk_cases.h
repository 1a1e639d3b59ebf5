// A table of commands and the risk each should show, checked as one.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/gating/command_risk.h"

namespace quillaro::testing {

struct RiskCase {
    const char* command;
    const char* reason;  // nullptr: not flagged
};

inline void expectFindings(const std::vector<RiskCase>& cases) {
    for (const RiskCase& row : cases) {
        auto finding = CommandRisk::assess(row.command);
        if (row.reason) {
            EXPECT_EQ(finding ? finding->reason : "(none)", row.reason) << row.command;
        } else {
            EXPECT_FALSE(finding) << row.command << " → " << finding->reason;
        }
    }
}

}  // namespace quillaro::testing
