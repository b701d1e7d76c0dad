// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file.h"

#include <string>

namespace platform {

// The user's private folder for sockets and lock files of the running
// session: XDG_RUNTIME_DIR when it names a folder, otherwise a folder of this
// user's own in the temporary folder ("dravelon-runtime-<uid>", created with
// mode 0700 and refused when someone else owns it or may enter it). 0 or an
// errno value.
int RuntimeFolder(std::string& folder);

// A lock file in the runtime folder, locked with flock. The lock goes with the
// object (or with the process), never with a crash of another process: a
// process that ends releases whatever it held.
class RuntimeLockFile {
public:
    enum class Mode { Shared, Exclusive };

    // Opens (creating with mode 0600) `name` in the runtime folder and locks it,
    // waiting as long as another holder keeps a conflicting lock. 0 or an errno
    // value.
    int Lock(const std::string& name, Mode mode);
    void Unlock();
    bool Locked() const { return m_file.IsOpen(); }

private:
    File m_file;
};

} // namespace platform
