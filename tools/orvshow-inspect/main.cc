// orvshow-inspect FOLDER [--show ID] [--probe] [--strict]: checks and
// describes a show set as JSON, without a window, and sums up its missing
// media in one line on standard error. With --probe it also asks the media
// backend whether each audio and video file can be played, reads each
// picture's header and each text exhibit as the viewer does, and lists the
// files that fail. Exit status 0 usable, 1 not usable (fails the check, or a
// table does not open; with --strict also a missing or failing medium), 2
// usage or an unknown show.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/imaging/image_decoder.h"
#include "platform/media/media_probe.h"
#include "platform/richtext/text_exhibit.h"
#include "platform/os/os.h"
#include "platform/file/file.h"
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
      "orvshow-inspect", "FOLDER [--show ID] [--probe] [--strict]",
      "Checks a show set and prints its shows and frames in playing order, with "
      "their media files, as one JSON object; marks missing files and sums them "
      "up in one line on standard error.");
  QCommandLineParser& parser = command_line.parser();
  const QCommandLineOption show_option("show", "report only the show with this id", "ID");
  const QCommandLineOption probe_option(
      "probe",
      "also check that each sound and video plays, each picture's header "
      "reads and each text exhibit parses, as the viewer does");
  const QCommandLineOption strict_option(
      "strict",
      "exit with status 1 when a medium is missing (with --probe also when "
      "one cannot be played or read)");
  parser.addOption(show_option);
  parser.addOption(probe_option);
  parser.addOption(strict_option);
  parser.addPositionalArgument("FOLDER", "the show set's folder");
  command_line.AddParagraph(
      "Status 1 means the show set fails the check: a table does not open, or\n"
      "a show's frames cannot be read; the report says why. Missing media are\n"
      "findings, status 0, unless --strict is given.\n");
  if (const std::optional<int> end = command_line.Parse(argc, argv)) return *end;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1)
    return command_line.Reject(positional.isEmpty() ? "no folder" : "more than one folder");
  const std::string folder = command_line.ArgumentBytes(positional.front());
  std::optional<int64_t> show;
  if (parser.isSet(show_option)) {
    int64_t id = 0;
    const std::string value = parser.value(show_option).toStdString();
    if (!ParseId(value, &id))
      return command_line.Reject("bad show id '" + QString::fromStdString(value) + "'");
    show = id;
  }
  const bool probe = parser.isSet(probe_option);

  // The media backend and the text reader's fonts need an application
  // object; no window is opened, so no display is needed either.
  std::optional<QGuiApplication> app;
  orv::show::MediaProbe probe_media;
  if (probe) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app.emplace(argc, argv);
    probe_media = [](std::string_view kind, const std::string& name) -> orv::show::ProbeVerdict {
      const QString path = QString::fromStdU16String(orv::file::PathToUtf16(name));
      if (kind == "image") {
        // The header, as the viewer reads it before it lays a picture out.
        const orv::imaging::ImageFileInfo info = orv::imaging::ReadImageFileInfo(path, false);
        if (!info.ok || info.size.isEmpty()) {
          return std::string(info.error.isEmpty() ? "no picture size in its header"
                                                  : info.error.toStdString());
        }
        // The viewer and the tools refuse such a picture before decoding it.
        const QString refused = orv::imaging::PictureCeilingError(path, info.size);
        if (!refused.isEmpty()) return refused.toStdString();
        orv::show::ProbeVerdict verdict;
        verdict.width = info.size.width();
        verdict.height = info.size.height();
        return verdict;
      }
      if (kind == "text") {
        QTextDocument doc;
        const orv::richtext::TextLoadResult r = orv::richtext::LoadTextFile(path, &doc);
        if (r.empty) return std::string("the file is empty");
        if (!r.ok) return std::string(r.error.isEmpty() ? "cannot be read" : r.error.toStdString());
        if (r.kind == orv::richtext::TextKind::kRtf && !r.rtf.complete) {
          return std::string("the document is cut short") +
                 (r.rtf.error.isEmpty() ? "" : ": " + r.rtf.error.toStdString());
        }
        return std::nullopt;
      }
      const orv::media::ProbeResult r = orv::media::ProbeMedia(path);
      if (r.playable) return std::nullopt;
      return std::string(r.error.isEmpty() ? "cannot be played" : r.error.toStdString());
    };
  }

  orv::table::Session session;
  std::string json, error;
  orv::show::InspectFindings findings;
  int result = orv::show::InspectShowSet(session, orv::os::SystemOs(), folder, show, &json, &error,
                                         probe_media, &findings);
  std::fwrite(json.data(), 1, json.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "orvshow-inspect: %s\n", error.c_str());
  // The summary of a set whose tables opened (an unknown show has none).
  if (findings.opened && result != orv::show::kInspectUsage) {
    std::fprintf(stderr, "orvshow-inspect: %s\n", orv::show::InspectSummary(findings).c_str());
    if (parser.isSet(strict_option) && !findings.complete()) result = orv::show::kInspectFailsCheck;
  }
  return result;
}
