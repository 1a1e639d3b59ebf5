// Whether the agent that ran the helper still waits for its answer. Agents
// run a hook through a shell that does not hand its process over to the
// helper, and on their own time-out end that shell only: the helper, left
// behind, is then adopted by another process. An agent that is killed no
// longer reads the pipe the helper answers on.
#pragma once

#include <sys/types.h>

namespace quillaro {

class AgentWatch {
public:
    // The helper's parent and standard output as they are now.
    static AgentWatch ofThisProcess();

    // False once the parent is another process or nobody reads standard output.
    bool stillWaits() const;

private:
    explicit AgentWatch(pid_t parent) : parent_(parent) {}
    pid_t parent_;
};

}  // namespace quillaro
