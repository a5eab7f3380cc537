// Media the show cannot present, told to the diagnostic log.
//
// A picture, text, film or sound that is missing, unreadable or refused is
// written once per file for the whole run, whatever the debug setting, with
// the reason; in debug mode the line also carries the details (the stored
// name, the folder searched, the decoder's or player's own words). Nothing
// is ever shown to the viewer's audience: the show goes on.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace orv::player {

class MediaFailureLog {
 public:
  // Receives each line to log; the default appends it to the diagnostic
  // log (gclogfile) as a failure.
  using Writer = std::function<void(const std::string& line)>;
  explicit MediaFailureLog(Writer writer = {});

  // `kind` names the medium ("picture", "text", "video", "sound", "music",
  // "document"); `file` is the resolved path, or the stored name when there
  // is none. Returns true when a line was written (first report of `file`).
  bool Report(std::string_view kind, const std::string& file, std::string_view reason,
              const std::string& details = {});
  // Also told of each first report, with its details (the export lists
  // them as warnings).
  using Observer = std::function<void(std::string_view kind, const std::string& file,
                                      std::string_view reason, const std::string& details)>;
  void set_observer(Observer observer) { observer_ = std::move(observer); }

 private:
  Writer writer_;
  Observer observer_;
  std::set<std::string> reported_;
};

}  // namespace orv::player
