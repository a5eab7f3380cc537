// link: orv_richtext Qt6::Gui
// The RTF reader on long documents: the input is a motif repeated inside one
// RTF group until the document is 24 KB (one long paragraph, deep or wide
// groups, many pictures or cells, as the motif says). A linear read takes
// milliseconds here, so the fuzzer runs at hundreds of inputs a second;
// fuzz/rtf_big.options gives it a timeout of a few seconds, which a reader
// path quadratic in its input exceeds. The document is not laid out: layout
// is bounded by the text exhibit that shows it.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

#include "platform/richtext/rtf_reader.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "rtf_big_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  constexpr qsizetype kTarget = 24 << 10;
  QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ");
  const QByteArray motif(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!motif.isEmpty()) {
    rtf.reserve(kTarget + motif.size() + 64);
    while (rtf.size() < kTarget) rtf.append(motif);
  }
  rtf.append('}');
  QTextDocument doc;
  orv::richtext::ReadRtf(rtf, &doc);
  (void)doc.characterCount();
  return 0;
}
