// A machine whose every core is taken: one process per core spinning at the
// user's own priority, as builds or tests of other programs keep it, for as
// long as the object lives. Each ends with the benchmark, however that ends.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace quillaro::bench {

class BusyCores {
public:
    BusyCores() {
        const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        for (long core = 0; core < cores; ++core) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) asm volatile("" ::: "memory");
            }
            if (pid > 0) spinners_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t pid : spinners_) ::kill(pid, SIGKILL);
        for (pid_t pid : spinners_) ::waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    size_t count() const { return spinners_.size(); }

private:
    std::vector<pid_t> spinners_;
};

}  // namespace quillaro::bench
