// ChildProcesses: starts helper programs (the desktop's link opener) without a shell and reaps
// them once they have finished, so none is left behind as a zombie, handing back how each one
// ended. Each child gets its own
// process group (a Ctrl+C meant for the game does not reach the browser it started), default
// signal dispositions, an empty signal mask and /dev/null as its standard input.
//
// Children still running when this object is destroyed are not waited for: the game must not
// stall on a browser, and the system adopts them when the game exits. Main thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/result.h"

namespace tp {

class ChildProcesses {
  public:
    ChildProcesses() = default;
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // How a finished child ended: its exit status, 128 + the signal that killed it, or
    // kUnknownStatus when somebody else collected it first.
    struct Finished {
        pid_t pid = 0;
        int status = 0;
    };
    static constexpr int kUnknownStatus = -1;

    // Starts argv[0], looked up on PATH, with argv as its arguments (each one exactly one argument
    // to the program, no shell in between). argv must not be empty. Returns the child's id; an
    // Error names the program and the reason (for example that it is not installed).
    Result<pid_t> spawn(const std::vector<std::string>& argv);

    // Collects every child that has finished, without waiting, in the order they were started.
    std::vector<Finished> reapFinished();

    // Children started and not yet reaped.
    std::size_t running() const { return running_.size(); }

  private:
    std::vector<pid_t> running_;
};

}  // namespace tp
