// orvshow-inspect FOLDER [--show ID] [--probe]: checks and describes a show
// set as JSON, without a window. With --probe it also asks the media backend
// whether each audio and video file can be played and lists those that
// cannot. Exit status 0 usable, 1 fails the check, 2 usage.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/media/media_probe.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "show/inspect.h"

namespace {

int Usage() {
  std::fputs("usage: orvshow-inspect FOLDER [--show ID] [--probe]\n", stderr);
  return orv::show::kInspectUsage;
}

bool ParseId(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::optional<int64_t> show;
  bool probe = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--show") {
      int64_t id = 0;
      if (i + 1 >= argc || !ParseId(argv[i + 1], &id)) return Usage();
      show = id;
      ++i;
    } else if (arg == "--probe") {
      probe = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (folder.empty()) {
      folder = arg;
    } else {
      return Usage();
    }
  }
  if (folder.empty()) return Usage();

  // The media backend needs an application object; no window is opened.
  std::optional<QCoreApplication> app;
  orv::show::MediaProbe probe_media;
  if (probe) {
    app.emplace(argc, argv);
    probe_media = [](std::string_view, const std::string& path) -> std::optional<std::string> {
      const orv::media::ProbeResult r = orv::media::ProbeMedia(QString::fromStdString(path));
      if (r.playable) return std::nullopt;
      return r.error.isEmpty() ? std::string("cannot be played") : r.error.toStdString();
    };
  }

  orv::table::Session session;
  std::string json, error;
  const int result = orv::show::InspectShowSet(session, orv::os::SystemOs(), folder, show, &json,
                                               &error, probe_media);
  std::fwrite(json.data(), 1, json.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "orvshow-inspect: %s\n", error.c_str());
  return result;
}
