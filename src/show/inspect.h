// The show-set report of `orvshow-inspect`: checks a folder, opens it and
// describes every show and every frame in playing order as JSON, with the
// holder's values the player reads and each medium resolved in the media
// folder. A show author runs it to find missing media.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/os.h"
#include "platform/table/table.h"

namespace orv::show {

// Exit statuses of the tool.
enum InspectResult { kInspectUsable = 0, kInspectFailsCheck = 1, kInspectUsage = 2 };

// Asks whether an existing audio or video file (`kind` "audio" or "video",
// full path) can be played: empty when it can, else why not. The tool
// supplies one over the media backend; the report has no playback of its own.
using MediaProbe = std::function<std::optional<std::string>(std::string_view kind,
                                                             const std::string& path)>;

// Writes the report of `folder` (only the show `idshow` when given) to
// *json. Returns 0 for a usable set, 1 for a set that fails the check (the
// report is still written), 2 when the asked-for show does not exist.
// With a `probe`, every existing audio and video file (the frames' and the
// shows' background music) is asked once; its media entry gets "playable"
// and, when it cannot be played, "probe_error"; the report ends with the
// list "unplayable" of those files.
int InspectShowSet(table::Session& session, os::Os& os, const std::string& folder,
                   std::optional<int64_t> idshow, std::string* json, std::string* error,
                   const MediaProbe& probe = {});

}  // namespace orv::show
