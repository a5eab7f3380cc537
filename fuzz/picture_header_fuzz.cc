// link: orv_imaging Qt6::Gui
// Picture files from untrusted show sets, through the header reader the
// viewer lays pictures out with and the inspector probes with: any bytes,
// under any format's name, must not crash it, a size it reports must be one
// a picture can have, and the pixel ceiling must hold for it. Small
// pictures are decoded too, as the viewer would.
//
// Input: byte 0 picks the file's extension; the rest is the file.
#include <QGuiApplication>
#include <QImage>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/imaging/image_decoder.h"

// Fontconfig keeps its caches for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string Base() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string root =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
  return root + "/orv_picture_header_fuzz_" + std::to_string(getpid());
}

const char* const kExtensions[] = {".png", ".jpg", ".gif", ".bmp", ".ico", ".webp", ".tif", ""};

void Remove() {
  for (const char* ext : kExtensions) unlink((Base() + ext).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "picture_header_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit(Remove);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  if (size == 0) return 0;
  const std::string path =
      Base() + kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  const QString file = QString::fromStdString(path);
  for (bool upright : {false, true}) {
    const orv::imaging::ImageFileInfo info = orv::imaging::ReadImageFileInfo(file, upright);
    if (!info.ok) {
      if (info.error.isEmpty()) std::abort();  // a failure says why
      continue;
    }
    const QSize s = info.size;
    if (s.width() <= 0 || s.height() <= 0 || info.orientation < 1 || info.orientation > 8)
      std::abort();
    const qint64 pixels = qint64{s.width()} * s.height();
    const QString refused = orv::imaging::PictureCeilingError(file, s);
    if (refused.isEmpty() != (pixels <= orv::imaging::kMaxPicturePixels)) std::abort();
    // What the viewer would go on to decode, when it is cheap to.
    if (!upright && pixels <= 4096) {
      orv::imaging::DecodeKey key;
      key.file = file;
      key.size = QSize(32, 24);
      QString error;
      const QImage image = orv::imaging::DecodeForDisplay(key, &error);
      if (!image.isNull() && (image.width() > 32 || image.height() > 24)) std::abort();
    }
  }
  return 0;
}
