// Files a program makes for its own use in folders others may write to (a
// video under a temporary name beside its target, a work folder in the
// temporary folder): created new, never through a link planted at the name,
// and recognised at a later run as the leftover of a process that has gone.
#pragma once

#include <functional>
#include <string>

namespace orv::os {

// A file created new and open for reading and writing; closed when the
// object goes (the file stays).
class NewFile {
 public:
  enum class Result { kCreated, kExists, kFailed };

  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates `path`; kExists when anything has the name already (a link
  // too, dangling or not: it is never followed). `owner_only` makes it
  // readable and writable by its owner alone; otherwise by everyone the
  // umask lets. kFailed with *error for any other failure.
  Result Create(const std::string& path, bool owner_only, std::string* error);
  // The descriptor (a C runtime one on Windows); -1 when none is open.
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }
  // A name that opens this very file even when its own name has been
  // replaced since ("/proc/self/fd/N"); empty where there is none.
  std::string ReopenName() const;
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

// This process's id.
int CurrentProcessId();
// False only when there is no process `pid` (one of another user counts).
bool ProcessExists(int pid);

// "PROGRAM-PID-": the start of the names of this process's work files and
// folders in a folder others share (the temporary folder); a random part
// follows.
std::string PidTaggedPrefix(const std::string& program);
// The process id of a name PidTaggedPrefix(program) began, followed by 1 to
// 32 letters, digits, points or underscores; 0 for any other name.
int PidOfTaggedName(const std::string& name, const std::string& program);

// ".NAME.PID.": the start of the names of the files process `pid` writes
// beside a target file named NAME before it renames the whole into place
// (the video export's temporary video and its data file).
std::string BesideTargetPrefix(const std::string& target_name, int pid);

// Removes what `folder` holds of processes that have gone: every entry for
// which `pid_of(name)` gives a process id that is not this process's and
// names no running process, and that itself (a link is not followed)
// belongs to the user this process runs as; folders with all they hold.
// Returns how many entries went. Names `pid_of` gives 0 for are never
// touched.
int RemoveLeftoversOfGoneProcesses(const std::string& folder,
                                   const std::function<int(const std::string& name)>& pid_of);

}  // namespace orv::os
