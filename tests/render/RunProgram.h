// RunProgram: runs one of the build's tools with its arguments for a test; its exit code (-1 when it
// could not run) and what it printed on stdout and stderr.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

inline int RunProgram(const std::string& binary, const std::string& arguments, std::string& output) {
    const std::string command = binary + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    output.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe)) {
        output += buffer;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
