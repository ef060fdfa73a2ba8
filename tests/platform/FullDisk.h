// FullDisk: a shell command run as on a full disk, for the tests of the tools. The file size limit
// of 0 makes every write to a file fail (with "File too large"; the signal it raises is ignored), while
// the command's output still reaches a pipe. Only the command's own process and its children see it.
#pragma once

#include <string>

inline std::string OnAFullDisk(const std::string& command) {
    return "(trap '' XFSZ; ulimit -f 0; exec " + command + ")";
}
