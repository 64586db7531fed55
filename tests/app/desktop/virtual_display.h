#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace desktop_test {

struct Run {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string output;
};

// Under the sanitizers the runs started here do not check for leaks: the display, sound and GL
// stacks (dbus, Mesa, LLVM) keep allocations to the end of the process that are not ours, and
// the headless tests check the same game code for leaks.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr const char* kChildEnvironment = "ASAN_OPTIONS=detect_leaks=0 ";
#else
inline constexpr const char* kChildEnvironment = "";
#endif

// Runs a shell command (words of our own making) with its standard error in the output.
inline Run Shell(const std::string& command) {
    Run r;
    FILE* pipe = ::popen((kChildEnvironment + command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
        r.output.append(buf, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool HaveVirtualDisplay() {
    return Shell("command -v xvfb-run").status == 0;
}

// Runs `command` (with `environment` assignments before it) inside a fresh portrait virtual
// display. Tests that run side by side can race for a display number, which makes the display
// fail to start: such a run is tried again.
inline Run InVirtualDisplay(const std::string& command, const std::string& environment = "") {
    Run r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = Shell(environment + " xvfb-run -a -s '-screen 0 540x960x24' " + command);
        if (r.output.find("Xvfb failed to start") == std::string::npos &&
            r.output.find("xvfb-run: error") == std::string::npos) {
            break;
        }
    }
    return r;
}

}  // namespace desktop_test
