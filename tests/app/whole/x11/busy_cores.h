// Every core kept busy: the machine of a user whose build runs beside. At
// the lowest priority, so that the other tests running beside keep theirs.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"

namespace quillaro::testing {

class BusyCores {
public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            loops_.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/nice", "-n", "19", "/bin/sh", "-c", "while :; do :; done"},
                std::map<std::string, std::string>{}));
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> loops_;
};

}  // namespace quillaro::testing
