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
#include "show/show_media.h"

namespace orv::show {

// Exit statuses of the tool: 0 a usable set; 1 a set that is not usable
// (it fails the check, or a table of it does not open or cannot be read);
// 2 a usage error or an asked-for show that does not exist.
enum InspectResult { kInspectUsable = 0, kInspectFailsCheck = 1, kInspectUsage = 2 };

// What a probe learnt of one existing file: no `error` when it can be
// played (audio, video) or shown (image, text); else why not. For a picture
// also its stored size, from its header.
struct ProbeVerdict {
  ProbeVerdict() = default;
  ProbeVerdict(std::nullopt_t) {}
  ProbeVerdict(std::string why) : error(std::move(why)) {}
  ProbeVerdict(std::optional<std::string> why) : error(std::move(why)) {}
  std::optional<std::string> error;
  int width = 0;
  int height = 0;
};

// Asks about an existing file (`kind` "audio", "video", "image" or "text",
// full path). The tool supplies one over the media backend, the image
// decoder and the text reader; the report has no media code of its own.
using MediaProbe = std::function<ProbeVerdict(std::string_view kind, const std::string& path)>;

// Writes the report of `folder` (only the show `idshow` when given) to
// *json. Returns 0 for a usable set, 1 for a set that fails the check or
// whose tables do not open or cannot be read (the report is still written),
// 2 when the asked-for show does not exist.
// With a `probe`, every existing file is asked once: audio and video (the
// frames' and the shows' background music) get "playable", pictures and
// text exhibits "readable" (pictures also "width" and "height"), and
// "probe_error" when they fail; the report ends with the lists
// "unplayable" (audio, video) and "unreadable" (pictures, texts) of the
// files that failed.
// What the summary line tells: the distinct media files the report names
// (the frames' media and the shows' background music) with those missing,
// and, with a probe, how many existing files cannot be played or read.
struct InspectFindings {
  bool opened = false;  // the tables opened: the rest was looked for
  MediaCount media;
  bool probed = false;
  size_t unplayable = 0;
  size_t unreadable = 0;
  bool complete() const { return media.missing.empty() && unplayable == 0 && unreadable == 0; }
};

// `findings`, when given, receives what the summary line tells.
int InspectShowSet(table::Session& session, os::Os& os, const std::string& folder,
                   std::optional<int64_t> idshow, std::string* json, std::string* error,
                   const MediaProbe& probe = {}, InspectFindings* findings = nullptr);

// The tool's one-line summary: "3 of 12 media files are missing" or "no
// media file is missing (12 files)", and with a probe ", 1 cannot be
// played, 0 cannot be read".
std::string InspectSummary(const InspectFindings& findings);

}  // namespace orv::show
