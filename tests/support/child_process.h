// Runs a piece of a test in a forked child, so that what it changes (privileges, limits, a
// crash) stays there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quorvane::test {

// The child's exit status from `body`, or -1 when it did not exit normally.
inline int in_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace quorvane::test
