// Exports a show as a video file: the real show window and sequencer play
// the show self-running without loop on a virtual clock, and every video
// frame is the window as the viewer shows it at that moment (full screen on
// a screen of the video's size). The media players record instead of
// playing: their sound is mixed at their volumes, a film's pictures are
// decoded from its file and drawn where the window places its player.
//
//   ShowExporter e;
//   if (e.Open(request, &error) == kExportOk)
//     status = e.Run([](const ExportProgress& p) { ...; return !cancelled; }, &error);
//
// The file is written under a temporary name beside the target and renamed
// when complete (export/temporary_output.h); a failure or a cancel removes
// it. Needs a QApplication whose screen has the video's size
// (UseOffscreenScreen of orv_render): a window of another size fails the
// export rather than being stretched into the video.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::video {

enum ExportStatus { kExportOk = 0, kExportFailed = 1, kExportUsage = 2 };

struct ExportRequest {
  std::string folder;
  int idshow = 0;
  std::string out;
  QSize size{1920, 1080};
  int fps = 30;
  bool info = true;  // the info line, as the viewer shows it
  // The show's background music; unset: as the settings file's
  // "BackgroundMusic" says, as in the viewer.
  std::optional<bool> music;
  std::string preset = "veryfast";
};

struct ExportProgress {
  int64_t show_ms = 0;  // show time exported so far
  int position = 0;     // frame on screen, 1 ... frames
  int frames = 0;       // frames of the show
};

class ShowExporter {
 public:
  ShowExporter();
  ~ShowExporter();
  ShowExporter(const ShowExporter&) = delete;
  ShowExporter& operator=(const ShowExporter&) = delete;

  // Opens the set and the show; kExportUsage with *error when the set is
  // not usable or the show is not in it. Missing media become warnings().
  int Open(const ExportRequest& request, std::string* error);
  const std::vector<std::string>& warnings() const { return warnings_; }
  // Effects on or off for this export (before Run); by default as the
  // settings file says.
  void set_effects(bool on);
  int frame_count() const { return frame_count_; }

  // Plays and encodes the show. `progress` runs after every video frame;
  // returning false cancels (kExportFailed, *error "cancelled", no file).
  int Run(const std::function<bool(const ExportProgress&)>& progress, std::string* error);

  // After Run: the exported show time (first picture to the end of the
  // show) and the number of video frames.
  int64_t played_ms() const { return played_ms_; }
  int64_t video_frames() const { return video_frames_; }

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  ExportRequest request_;
  std::vector<std::string> warnings_;
  int frame_count_ = 0;
  int64_t played_ms_ = 0;
  int64_t video_frames_ = 0;
};

}  // namespace orv::video
