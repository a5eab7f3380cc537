/*
 * Turns a media failure into one log line per file, handed to the writer first and then to the
 * observer, if set.
 */
#include "player/media_failures.h"

#include "app/globals.h"
#include "app/log.h"

namespace orv::player {

MediaFailureLog::MediaFailureLog(Writer writer) : writer_(std::move(writer)) {
  if (!writer_) {
    writer_ = [](const std::string& line) {
      (void)app::SLog(app::gclogfile, app::kLogFailure, std::string_view(line));
    };
  }
}

bool MediaFailureLog::Report(std::string_view kind, const std::string& file,
                             std::string_view reason, const std::string& details) {
  // The file name alone is the key, so a later report with another kind or reason is dropped.
  if (file.empty() || !reported_.insert(file).second) return false;
  std::string line = "Cannot show the ";
  line.append(kind);
  line += " \"" + file + "\": ";
  line.append(reason);
  if (app::gldebug && !details.empty()) line += " (" + details + ")";
  writer_(line);
  if (observer_) observer_(kind, file, reason, details);
  return true;
}

}  // namespace orv::player
