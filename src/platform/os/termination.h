// Requests from the system to end the program (SIGTERM at shutdown, SIGHUP
// when the session goes, SIGINT from a terminal), turned into something an
// event loop can watch: a descriptor that becomes readable when one came.
// On Windows the end of the session reaches the program as a window message
// instead, and there is no descriptor.
#pragma once

namespace orv::os {

// Installs the handlers (once) and returns the descriptor to watch; -1 where
// there is none. Read and discard its bytes after each wake-up.
int TerminationRequestDescriptor();
// Reads away what is waiting on the descriptor, without blocking.
void DrainTerminationRequests(int descriptor);

}  // namespace orv::os
