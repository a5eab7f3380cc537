// link: orv_richtext Qt6::Gui
// Feeds arbitrary bytes to the RTF reader: it must end, never crash, and
// leave a document that can be laid out.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

#include "platform/richtext/rtf_reader.h"

// Fontconfig keeps its caches for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "rtf_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  QTextDocument doc;
  orv::richtext::ReadRtf(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &doc);
  doc.setTextWidth(400);
  (void)doc.size();
  (void)doc.toPlainText();
  return 0;
}
