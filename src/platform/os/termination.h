// Requests from the system to end the program (SIGTERM at shutdown, SIGHUP
// when the session goes, SIGINT from a terminal), turned into something an
// event loop can watch: a descriptor that becomes readable when one came.
// On Windows the end of the session reaches the program as a window message
// instead, and there is no descriptor.
#pragma once

#include <string>

namespace orv::os {

// For tools that leave temporary files: from this call on, SIGTERM, SIGHUP
// and SIGINT no longer end the program at once. A thread of its own waits
// for them, removes every path registered with RemoveOnTermination (files,
// or folders with all they hold), and ends the process with status
// 128 + the signal, as the default action would have. Call it first in
// main, before any other thread exists, so that the signals reach only that
// thread. Not combinable with TerminationRequestDescriptor. No-op on Windows.
//
// With `on_request`, a program that can end its work itself (cancel an
// export and remove what it wrote) is first asked to: the waiting thread
// calls on_request(signal), and removes the paths and ends the process only
// if the program has not ended `grace_ms` later, or at once on a second
// request.
void CleanUpOnTerminationSignals(void (*on_request)(int signal) = nullptr, int grace_ms = 0);
// Adds (or with `remove` false, forgets again) a path to remove.
void RemoveOnTermination(const std::string& path, bool remove = true);

// Installs the handlers (once) and returns the descriptor to watch; -1 where
// there is none. Read and discard its bytes after each wake-up.
int TerminationRequestDescriptor();
// Reads away what is waiting on the descriptor, without blocking.
void DrainTerminationRequests(int descriptor);

}  // namespace orv::os
