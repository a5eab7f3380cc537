// Exports a show of FRAMES frames (default 60) of 6000 x 4000 photos with
// transitions at 1920 x 1080, 30 fps, and prints the export time against
// the show's playing time and against encoding the same number of
// ready-made raw frames with the same encoder in the same run.
// Usage: bench_video_export [FRAMES] [PHOTOS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>
#include <vector>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "export/show_exporter.h"
#include "export/temporary_output.h"
#include "export/video_encoder.h"
#include "photo.h"
#include "platform/ini/oldinireg.h"
#include "show/show_set_writer.h"
#include "render/window_render.h"

namespace {

// Serves both halves of the benchmark: written into each frame's DelayShow, and turned into the
// number of video frames an image is held in the encoder-alone run.
constexpr int kDelayMs = 3000;
// Picked by i % 6. With the default twelve photos, a multiple of six, a photo meets the same
// effect on each return: frames 7 and 19 both show p7.jpg with 3000.
const int kEffects[] = {2000, 3000, 5000, 7001, 12000, 8000};

}  // namespace

int main(int argc, char** argv) {
  const QSize size(1920, 1080);
  QTemporaryFile screen_config;
  // Has to come before QApplication, which picks its platform and screen when constructed. The
  // file object is declared outside the call so that it outlives the application.
  if (!orv::render::UseOffscreenScreen(size, &screen_config)) return 1;
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number, so the floor of 1 also keeps i % photos below from
  // dividing by zero.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int photos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
  QTextStream out(stdout);
  QTemporaryDir dir;
  QTemporaryDir settings_dir;
  orv::app::goini = std::make_unique<orv::ini::oldinireg>();
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  // Settings go to a temporary folder of their own, so the run does not depend on an orvShow.ini
  // elsewhere.
  orv::app::goapp->rcini = (settings_dir.path() + "/orvShow.ini").toStdString();

  out << "generating " << photos << " 6000 x 4000 JPEGs...\n";
  out.flush();
  const std::string folder = (dir.path() + "/set/").toStdString();
  orv::show::ShowSetWriter writer;
  if (!writer.Create(folder).ok() ||
      !writer.AddShow({.idshow = 1, .name = "Photos", .descript = "", .property = ""}).ok())
    return 1;
  QStringList names;
  for (int i = 0; i < photos; ++i) {
    const QString file =
        orv::imaging::bench::WritePhoto(dir.path(), QString("p%1.jpg").arg(i), 6000, 4000, i);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    names << QString("p%1.jpg").arg(i);
    if (!writer.AddMediaFile(names.back().toStdString(), f.readAll().toStdString()).ok()) return 1;
    // The writer has been handed the bytes by now, so the loose JPEG can go before the next is
    // drawn.
    f.remove();
  }
  for (int i = 0; i < frames; ++i) {
    orv::show::FrameRecord r;
    r.idshow = 1;
    r.frame = i + 1;
    r.property = "IFileName=" + names[i % photos].toStdString() +
                 "\r\nShowEffect=" + std::to_string(kEffects[i % 6]) +
                 "\r\nEffectDelay=10\r\nDelayShow=" + std::to_string(kDelayMs);
    r.descript = "Frame " + std::to_string(i + 1);
    if (!writer.AddFrame(r).ok()) return 1;
  }
  if (!writer.Finish().ok()) return 1;

  // The export.
  const std::string video = (dir.path() + "/show.mp4").toStdString();
  std::string error;
  double export_s = 0, played_s = 0;
  int64_t video_frames = 0;
  {
    // The scope ends the exporter's life before the encoder-alone run starts, so the two do not
    // overlap. Its results are copied out first.
    orv::video::ShowExporter e;
    orv::video::ExportRequest request;
    request.folder = folder;
    request.idshow = 1;
    request.out = video;
    request.size = size;
    if (e.Open(request, &error) != orv::video::kExportOk) {
      out << "cannot open: " << QString::fromStdString(error) << "\n";
      return 1;
    }
    e.set_effects(true);
    QElapsedTimer t;
    // Started after Open, so export_s covers Run alone.
    t.start();
    if (e.Run(nullptr, &error) != orv::video::kExportOk) {
      out << "export failed: " << QString::fromStdString(error) << "\n";
      return 1;
    }
    export_s = t.elapsed() / 1000.0;
    played_s = e.played_ms() / 1000.0;
    video_frames = e.video_frames();
  }

  // The encoder alone on ready-made frames: the photos scaled to the video's
  // size once, each held for a frame's display time, as many frames as the
  // export wrote, with silence.
  std::vector<QImage> ready;
  // At most six images, drawn and converted before the timer starts, so raw_s holds none of that
  // work. Since photos is at least 1, the list is never empty and the modulo below is valid.
  for (int i = 0; i < std::min(photos, 6); ++i) {
    ready.push_back(orv::imaging::bench::MakePhoto(size.width(), size.height(), i)
                        .convertToFormat(QImage::Format_RGB32));
  }
  const std::string raw = (dir.path() + "/raw.mp4").toStdString();
  orv::video::TemporaryOutput raw_file;
  orv::video::VideoEncoder encoder;
  QElapsedTimer t;
  t.start();
  if (!raw_file.Create(raw, &error) ||
      !encoder.Open({raw_file.descriptor(), raw_file.data_location(), raw}, {size, 30, "veryfast"},
                    &error))
    return 1;
  // One video frame's share of sound: a thirtieth of a second, two floats per sample. It is pushed
  // once after each picture, which keeps sound and picture in step.
  const std::vector<float> silence(orv::video::kAudioRate / 30 * 2, 0.0f);
  // 3000 * 30 / 1000 = 90 video frames per image.
  const int64_t hold = kDelayMs * 30 / 1000;
  for (int64_t n = 0; n < video_frames; ++n) {
    // Frames 0 to 89 take image 0, 90 to 179 image 1; with six images, frame 540 is back at image
    // 0.
    if (!encoder.PushVideo(ready[(n / hold) % ready.size()], &error) ||
        !encoder.PushAudio(silence, &error)) {
      out << "encoder failed: " << QString::fromStdString(error) << "\n";
      return 1;
    }
  }
  // Finish comes first, so that the file is complete when Commit runs; both count in raw_s.
  if (!encoder.Finish(&error) || !raw_file.Commit(&error)) return 1;
  const double raw_s = t.elapsed() / 1000.0;

  out << "show: " << frames << " frames of 6000 x 4000 photos with transitions, "
      << QString::number(played_s, 'f', 1) << " s playing time, " << video_frames
      << " video frames at 1920 x 1080, 30 fps\n";
  // Above 1 means faster than playback: 180 s of show exported in 60 s prints 3.00.
  out << "export:              " << QString::number(export_s, 'f', 2)
      << " s  = " << QString::number(played_s / export_s, 'f', 2) << " x faster than real time\n";
  out << "encoder alone (raw): " << QString::number(raw_s, 'f', 2)
      << " s  -> export / encoder = " << QString::number(export_s / raw_s, 'f', 2) << "\n";
  out << "file size: " << QFileInfo(QString::fromStdString(video)).size() / 1024 << " KiB\n";
  // Called while the application object still exists, since the locals of main are destroyed only
  // after the return.
  orv::app::ResetGlobals();
  return 0;
}
