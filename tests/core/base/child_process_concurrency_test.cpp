/*
 * Starts 40 shell children from eight threads and checks that each answer carries the text and
 * exit status given to that child alone. Even runs use the blocking runChild, odd ones startChild
 * with a callback, so both ways of running overlap.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "core/base/child_process.h"

namespace quillaro {
namespace {

// Children started from many threads at once each get their own output and
// status: no pipe end leaks into another child, and no runner reaps another's child.
TEST(ChildProcessConcurrencyTest, ChildrenStartedAtOnceKeepTheirOwnOutput) {
    constexpr int kThreads = 8;
    constexpr int kRuns = 5;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes only its own string and needs no lock; the
    // strings are read after the joins.
    std::vector<std::string> problems(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &problems] {
            for (int run = 0; run < kRuns; ++run) {
                const std::string tag = std::to_string(t) + "-" + std::to_string(run);
                ChildProcessSpec spec;
                spec.executable = "/bin/sh";
                // After the script, "sh" becomes $0 and the tag $1. For thread 3, run 2 the child
                // prints "3-2" without a newline and exits with 2.
                spec.arguments = {"-c", "printf %s \"$1\"; exit " + std::to_string(run), "sh", tag};
                if (run % 2 == 0) {
                    auto exit = runChild(spec, 30);
                    if (!exit.ok() || exit->standardOutput != tag || exit->exitStatus != run)
                        problems[t] += "run " + tag + ";";
                } else {
                    std::promise<ChildExit> ended;
                    auto pid = startChild(spec, [&](ChildExit exit) { ended.set_value(std::move(exit)); });
                    if (!pid.ok()) {
                        problems[t] += "start " + tag + ";";
                        // Goes on without touching the future: only the callback fulfils it, so
                        // waiting after a failed start could hang.
                        continue;
                    }
                    ChildExit exit = ended.get_future().get();
                    if (exit.standardOutput != tag || exit.exitStatus != run) problems[t] += "start " + tag + ";";
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(problems[t], "") << "thread " << t;
}

}  // namespace
}  // namespace quillaro
