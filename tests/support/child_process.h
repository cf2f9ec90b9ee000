#pragma once

// Measurements a test takes in a child process, so that what it changes
// (the allocator's settings, the heap, resource counts) stays out of the
// test's own process.

#include <sys/wait.h>
#include <unistd.h>

#include "platform/sanitizer.h"

namespace ledgrove::test {

// Runs `work` in a forked child and returns what it returned, or -1 when
// the child could not be made or reported nothing. `work` must not return
// into the test: it runs between fork and _exit.
template <class Work>
long resultFromChild(Work work)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long result = work();
        const bool written = write(fds[1], &result, sizeof result) == sizeof result;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    long result = -1;
    if (child < 0 || read(fds[0], &result, sizeof result) != sizeof result) result = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return result;
}

}  // namespace ledgrove::test
