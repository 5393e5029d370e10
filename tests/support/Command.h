// SPDX-License-Identifier: Apache-2.0
// Runs a shell command for a test (an independent reader, a generator) and
// gives back what it printed on standard output and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tess::test {

struct CommandRun {
    std::string output;
    int status = -1;  // the exit status; -1 when it did not start or did not exit
};

inline CommandRun runCommand(const std::string& command) {
    CommandRun run;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) {
            run.output.append(buffer, n);
        }
        const int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

}  // namespace tess::test
