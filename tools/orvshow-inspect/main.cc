// orvshow-inspect FOLDER [--show ID] [--probe]: checks and describes a show
// set as JSON, without a window. With --probe it also asks the media backend
// whether each audio and video file can be played and lists those that
// cannot. Exit status 0 usable, 1 fails the check, 2 a wrong command line.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/media/media_probe.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "show/inspect.h"
#include "tools/common/tool_command_line.h"

namespace {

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
  orv::tools::ToolCommandLine command_line(
      "orvshow-inspect", "FOLDER [--show ID] [--probe]",
      "Checks a show set and prints its shows and frames in playing order, with\n"
      "their media files, as one JSON object; marks missing files.");
  QCommandLineParser& parser = command_line.parser();
  const QCommandLineOption show_option("show", "report only the show with this id", "ID");
  const QCommandLineOption probe_option(
      "probe", "also ask the media backend whether each sound and video plays");
  parser.addOption(show_option);
  parser.addOption(probe_option);
  parser.addPositionalArgument("FOLDER", "the show set's folder");
  command_line.AddParagraph(
      "Status 1 means the show set fails the check: its tables cannot be opened\n"
      "or a show's frames cannot be read; the report says why.\n");
  if (const std::optional<int> end = command_line.Parse(argc, argv)) return *end;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1)
    return command_line.Reject(positional.isEmpty() ? "no folder" : "more than one folder");
  const std::string folder = positional.front().toLocal8Bit().toStdString();
  std::optional<int64_t> show;
  if (parser.isSet(show_option)) {
    int64_t id = 0;
    const std::string value = parser.value(show_option).toStdString();
    if (!ParseId(value, &id)) return command_line.Reject("bad show id '" + QString::fromStdString(value) + "'");
    show = id;
  }
  const bool probe = parser.isSet(probe_option);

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
