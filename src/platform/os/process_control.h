// Holding and resuming a child process that the program started itself (the
// video export while the user is asked whether to cancel it). Ids are the
// system's process ids.
#pragma once

namespace orv::os {

// Stops the process until ResumeProcess (SIGSTOP). False when it could not
// be stopped (gone, not ours, or a system without the call: Windows).
bool PauseProcess(long long pid);
// Lets a process stopped by PauseProcess run again (SIGCONT); a signal sent
// to it meanwhile is delivered now. False when it could not be resumed.
bool ResumeProcess(long long pid);

}  // namespace orv::os
