// The media a show's frames name and which of them are missing: what the
// panel tells when a show is chosen and the inspector sums up.
//
// Each file counts once however many frames name it: names are the same
// file when their file-name parts are (any letter case, blanks at the end
// ignored, any folder part), as the resolver finds them. Every name is
// resolved by the one resolver (`MediaFolder`).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "show/media_names.h"

namespace orv::show {

struct MissingMedium {
  std::string kind;    // "image", "audio", "video" or "text"
  std::string stored;  // the name as the frame stores it
  std::string path;    // where it was looked for
  std::string reason;  // the resolver's reason
};

struct MediaCount {
  size_t files = 0;                    // distinct files named
  std::vector<MissingMedium> missing;  // distinct, in the order first named
  std::string error;                   // why the count is incomplete; empty when it is not
  bool cancelled = false;
};

// Counts stored names, each file once, resolving each file once.
class MediaTally {
 public:
  explicit MediaTally(MediaFolder* folder) : folder_(folder) {}
  // An empty name (or one without a file-name part) names nothing.
  void Add(std::string_view kind, std::string_view stored);
  const MediaCount& count() const { return count_; }
  MediaCount take() { return std::move(count_); }

 private:
  MediaFolder* folder_;
  std::map<std::string, bool> seen_;  // folded file-name part -> exists
  MediaCount count_;
};

// The media of the frames that show `idshow` of the set in `folder` plays
// (in playing order, without deleted frames and frames whose "ShowOn" is
// "No"): their pictures, sounds, films and text exhibits. The set is opened
// with handles of its own, so the count may run on a thread of its own;
// `cancel`, when given, is looked at between frames.
MediaCount CountShowMedia(const std::string& folder, int64_t idshow, os::Os& os,
                          const std::atomic<bool>* cancel = nullptr);

// "3 of 12 media files are missing" (empty when none is).
std::string MissingMediaLine(const MediaCount& count);

}  // namespace orv::show
