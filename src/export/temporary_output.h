// The files an export writes beside its target until the video is complete:
// the video under a temporary name and the muxer's data file, both created
// new (never through a link planted at the name, which in a shared folder
// would let another user have the export overwrite any file of the user's)
// under names that carry the process id and a random part:
//
//   .NAME.PID.RANDOM.part        the video until it is renamed to NAME
//   .NAME.PID.RANDOM.part.data   the streams' data until the end
//
// Both are registered for removal on termination signals
// (os::RemoveOnTermination); a process that was killed leaves them, and the
// next export into the folder removes those of processes that have gone.
#pragma once

#include <string>

#include "platform/os/own_files.h"

namespace orv::video {

class TemporaryOutput {
 public:
  TemporaryOutput() = default;
  // Removes what was not committed.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  // Creates both files beside `target`; another name is chosen when one is
  // taken. False with *error (the system's reason) when the folder cannot
  // be written.
  bool Create(const std::string& target, std::string* error);
  // The video file, open for writing.
  int descriptor() const { return video_.descriptor(); }
  const std::string& path() const { return video_.path(); }
  // Where the muxer keeps the streams' data: a name that reaches the file
  // created here even if its name is replaced meanwhile, where the system
  // has one.
  std::string data_location() const;
  // Renames the complete video to the target and removes the data file.
  bool Commit(std::string* error);
  // Removes both files (also done by the destructor).
  void Discard();

 private:
  std::string target_;
  os::NewFile video_, data_;
};

// The process id in the name of a file an export leaves beside its target
// (these names, and ".NAME.PID.part" and ".NAME.PID.part.data" of earlier
// versions); 0 for any other name.
int LeftoverPid(const std::string& name);
// Removes, in the folder of `target`, the files of exports whose process has
// gone; returns how many.
int RemoveStaleLeftovers(const std::string& target);

}  // namespace orv::video
