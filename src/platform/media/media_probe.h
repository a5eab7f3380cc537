// "Can this file be played?" — asks the media backend to open a file without
// showing or sounding it.
#pragma once

#include <QString>

namespace orv::media {

struct ProbeResult {
  bool playable = false;  // the backend opened the file and found a stream it decodes
  bool has_audio = false;
  bool has_video = false;
  double duration = 0;  // seconds; 0 when unknown
  QString error;        // why it is not playable; empty when playable
};

// Opens `path` in a silent player and waits at most `timeout_ms` for the
// verdict. Needs a QCoreApplication (a command-line tool's will do) and must
// run on its thread; it spins a local event loop while it waits. Names that
// are not regular files (folders, pipes, devices) are refused unopened.
ProbeResult ProbeMedia(const QString& path, int timeout_ms = 4000);

}  // namespace orv::media
