#include "backends/posix_device/child_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cassert>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tp {
namespace {

// posix_spawn's attribute and file-action objects, destroyed on every path out of spawn().
class SpawnSetup {
  public:
    SpawnSetup() {
        attrOk_ = posix_spawnattr_init(&attr_) == 0;
        actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
    }
    ~SpawnSetup() {
        if (attrOk_) posix_spawnattr_destroy(&attr_);
        if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Returns 0 or the errno value of the step that failed.
    int configure() {
        if (!attrOk_ || !actionsOk_) return ENOMEM;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        if (int rc = posix_spawnattr_setsigmask(&attr_, &none); rc != 0) return rc;
        if (int rc = posix_spawnattr_setsigdefault(&attr_, &all); rc != 0) return rc;
        if (int rc = posix_spawnattr_setpgroup(&attr_, 0); rc != 0) return rc;
        const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
        if (int rc = posix_spawnattr_setflags(&attr_, flags); rc != 0) return rc;
        return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    }

    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawnattr_t attr_{};
    posix_spawn_file_actions_t actions_{};
    bool attrOk_ = false;
    bool actionsOk_ = false;
};

}  // namespace

ChildProcesses::~ChildProcesses() {
    reapFinished();
}

Result<pid_t> ChildProcesses::spawn(const std::vector<std::string>& argv) {
    assert(!argv.empty() && "a program to start is needed");

    SpawnSetup setup;
    if (int rc = setup.configure(); rc != 0) {
        return makeError("cannot prepare to start " + argv.front() + ": " + std::strerror(rc));
    }
    // posix_spawnp takes a null-terminated array of mutable C strings; it copies nothing and
    // writes nothing through them, and the strings outlive the call.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    // glibc reports a failed exec (a missing program, a file that is not executable) as the
    // return value here rather than as a child that exits at once.
    const int rc =
        posix_spawnp(&pid, args.front(), setup.actions(), setup.attr(), args.data(), environ);
    if (rc != 0) return makeError("cannot start " + argv.front() + ": " + std::strerror(rc));
    running_.push_back(pid);
    return pid;
}

std::vector<ChildProcesses::Finished> ChildProcesses::reapFinished() {
    std::vector<Finished> finished;
    std::size_t kept = 0;
    for (pid_t pid : running_) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // 0 means still running, and an interrupted wait says nothing; any other -1 means the
        // child is no longer ours to wait for (somebody else reaped it), so how it ended is
        // unknown.
        if (done == 0 || (done == -1 && errno == EINTR)) {
            running_[kept++] = pid;
        } else if (done == -1) {
            finished.push_back({pid, kUnknownStatus});
        } else if (WIFEXITED(status)) {
            finished.push_back({pid, WEXITSTATUS(status)});
        } else {
            finished.push_back(
                {pid, WIFSIGNALED(status) ? 128 + WTERMSIG(status) : kUnknownStatus});
        }
    }
    running_.resize(kept);
    return finished;
}

}  // namespace tp
