// orvshow-render FOLDER --show ID --frame N [--size WxH | --fullscreen WxH]
//                --out FILE.png
// Renders, offscreen, the show window as it looks once the N-th frame of a
// show in playing order (1 = the first played) and its transition are
// complete, after the frames before it have run as in a self-running show.
// Exit status 0 on success, 2 with a one-line error for bad usage or a set,
// show or frame that does not exist, 1 when the picture cannot be written.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "platform/ini/oldinireg.h"
#include "tools/common/tool_command_line.h"
#include "platform/os/own_files.h"
#include "platform/os/termination.h"
#include "render/window_render.h"

namespace {

using orv::render::kRenderFailed;
using orv::render::kRenderOk;

// Screen of the offscreen platform for a windowed rendering.
constexpr int kWindowedScreenWidth = 1280;
constexpr int kWindowedScreenHeight = 1024;

constexpr const char* kName = "orvshow-render";

// A work file or folder of this process in the temporary folder, named so
// that a later run can tell it is a leftover.
QString WorkName(const char* suffix) {
  return QDir::tempPath() + "/" + QString::fromStdString(orv::os::PidTaggedPrefix(kName)) + suffix;
}

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "orvshow-render: %s\n", message.c_str());
  return status;
}

std::optional<long> ParseNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < 0) return std::nullopt;
  return v;
}

std::optional<QSize> ParseSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseNumber(text.substr(0, x));
  const auto h = ParseNumber(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return std::nullopt;
  return QSize(static_cast<int>(*w), static_cast<int>(*h));
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists: an interrupted rendering still removes its
  // temporary screen set-up and settings folder.
  orv::os::CleanUpOnTerminationSignals();

  orv::tools::ToolCommandLine command_line(
      "orvshow-render", "FOLDER --show ID --frame N --out FILE.png [OPTION]...",
      "Renders, offscreen, the show window as it looks once frame N of a show (in "
      "playing order, 1 = the first played) and its transition are complete.");
  QCommandLineParser& parser = command_line.parser();
  const QCommandLineOption show_option("show", "the show's id", "ID");
  const QCommandLineOption frame_option("frame", "the frame, counted in playing order from 1", "N");
  const QCommandLineOption size_option("size", "the show window's size (at least 400x300)", "WxH");
  const QCommandLineOption fullscreen_option("fullscreen", "full screen on a screen of this size",
                                             "WxH");
  const QCommandLineOption out_option("out", "the PNG file to write", "FILE.png");
  parser.addOptions({show_option, frame_option, size_option, fullscreen_option, out_option});
  parser.addPositionalArgument("FOLDER", "the show set's folder");
  command_line.AddParagraph(
      "Status 2 also stands for a folder, show or frame that does not exist;\n"
      "status 1 for a picture that cannot be made or written.\n");
  if (const std::optional<int> end = command_line.Parse(argc, argv)) return *end;
  auto usage = [&](const std::string& why) {
    return command_line.Reject(QString::fromStdString(why));
  };
  auto value = [&](const QCommandLineOption& option) {
    return command_line.ArgumentBytes(parser.value(option));
  };

  orv::render::RenderRequest request;
  std::optional<long> show, frame;
  std::optional<QSize> size, fullscreen;
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty()) return usage("no folder");
  if (positional.size() > 1) return usage("more than one folder");
  request.folder = command_line.ArgumentBytes(positional.front());
  if (!parser.isSet(show_option)) return usage("no --show");
  if (!(show = ParseNumber(value(show_option))))
    return usage("bad show id '" + value(show_option) + "'");
  if (!parser.isSet(frame_option)) return usage("no --frame");
  if (!(frame = ParseNumber(value(frame_option))) || *frame < 1)
    return usage("bad frame '" + value(frame_option) + "'");
  if (parser.isSet(size_option) && !(size = ParseSize(value(size_option))))
    return usage("bad size '" + value(size_option) + "'");
  if (parser.isSet(fullscreen_option) && !(fullscreen = ParseSize(value(fullscreen_option))))
    return usage("bad screen size '" + value(fullscreen_option) + "'");
  const std::string out = value(out_option);
  if (out.empty()) return usage("no --out");
  if (size && fullscreen) return usage("--size and --fullscreen exclude each other");
  if (size && (size->width() < orv::render::kMinWindowWidth ||
               size->height() < orv::render::kMinWindowHeight))
    return usage("the show window is at least 400x300");
  request.idshow = static_cast<int>(*show);
  request.frame = static_cast<int>(*frame);
  request.fullscreen = fullscreen.has_value();
  if (size) request.size = *size;

  // Work files of renderings that were killed go first.
  orv::os::RemoveLeftoversOfGoneProcesses(
      QDir::tempPath().toStdString(),
      [](const std::string& name) { return orv::os::PidOfTaggedName(name, kName); });
  // Offscreen, on one screen of the asked size (full screen) or one roomy
  // enough for the window, also when the environment names the offscreen
  // platform; another platform named there (xcb under Xvfb) is kept, and
  // a picture it cannot give at the asked size is refused below.
  QTemporaryFile screen_config(WorkName("XXXXXX.screen"));
  QSize screen(kWindowedScreenWidth, kWindowedScreenHeight);
  if (fullscreen) screen = *fullscreen;
  if (size) screen = screen.expandedTo(*size + QSize(100, 100));
  if (!orv::render::UseOffscreenScreen(screen, &screen_config,
                                       orv::render::ScreenChoice::kOwnUnlessNamed))
    return Fail(kRenderFailed, "cannot write the screen set-up");
  if (!screen_config.fileName().isEmpty())
    orv::os::RemoveOnTermination(screen_config.fileName().toStdString());
  QApplication app(argc, argv);

  // The options and colours of a fresh settings file, as a new user has
  // them; the user's own settings are neither read nor written.
  QTemporaryDir settings_dir(WorkName("XXXXXX"));
  if (!settings_dir.isValid()) return Fail(kRenderFailed, "cannot make a settings folder");
  orv::os::RemoveOnTermination(settings_dir.path().toStdString());
  orv::app::goini = std::make_unique<orv::ini::oldinireg>();
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcini = (settings_dir.path() + "/orvShow.ini").toStdString();

  QImage image;
  std::string error;
  int status = orv::render::RenderShowFrame(request, &image, &error);
  if (status == kRenderOk) {
    error =
        orv::render::CheckRenderedSize(image, fullscreen ? *fullscreen : size.value_or(QSize()));
    if (!error.empty()) status = kRenderFailed;
  }
  orv::app::ResetGlobals();
  if (status != kRenderOk) return Fail(status, error);
  // Written by the name's bytes: Qt names files by text, which cannot hold
  // a name that is not UTF-8.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return Fail(kRenderFailed, "cannot make the picture for " + out);
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr)
    return Fail(kRenderFailed, "cannot write " + out + ": " + std::strerror(errno));
  const bool written = std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), file) ==
                       static_cast<size_t>(png.size());
  if (std::fclose(file) != 0 || !written) {
    const std::string why = std::strerror(errno);
    std::remove(out.c_str());
    return Fail(kRenderFailed, "cannot write " + out + ": " + why);
  }
  return kRenderOk;
}
