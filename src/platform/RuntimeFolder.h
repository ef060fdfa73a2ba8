// RuntimeFolder: the private per-user folder that holds the instance lock and the sockets of the
// instance and editor links. It is $QUILLIMET_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/quillimet,
// else /tmp/quillimet-<uid>, and is made with mode 0700 when missing. A folder that exists but is no
// directory of this user, or that group or others may enter, is refused, so that no other user can
// plant or read the sockets.
#pragma once

#include <string>

namespace plat {

// The folder's path without a trailing slash, created when missing; empty when it is refused or
// cannot be made (one line on stderr per refused path, not per call). Read from the environment on
// every call.
std::string GetRuntimeFolder();

// GetRuntimeFolder() + "/" + name; empty when there is no usable folder.
std::string GetRuntimePath(const char* name);

}  // namespace plat
