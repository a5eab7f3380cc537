// The show-set report of `orvshow-inspect`: checks a folder, opens it and
// describes every show and every frame in playing order as JSON, with the
// holder's values the player reads and each medium resolved in the media
// folder. A show author runs it to find missing media.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/os.h"
#include "platform/table/table.h"

namespace orv::show {

// Exit statuses of the tool.
enum InspectResult { kInspectUsable = 0, kInspectFailsCheck = 1, kInspectUsage = 2 };

// Writes the report of `folder` (only the show `idshow` when given) to
// *json. Returns 0 for a usable set, 1 for a set that fails the check (the
// report is still written), 2 when the asked-for show does not exist.
int InspectShowSet(table::Session& session, os::Os& os, const std::string& folder,
                   std::optional<int64_t> idshow, std::string* json, std::string* error);

}  // namespace orv::show
