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

// What the command printed, for a test that checks the words only.
inline std::string shell(const std::string& command) {
    return runCommand(command).output;
}

// Text quoted for the shell, quotes in it too.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

}  // namespace tess::test
