// link: orv_show
// Property strings and description markup from untrusted show sets: any
// text goes through every reader and writer; besides memory errors, a
// written entry must read back and stripping with an empty spacer must never
// make a text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "show/markup.h"
#include "show/property_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace orv::show;

  // Keys of the vocabulary, one of which is the start of another.
  for (std::string_view key : {"frame", "TypeFrame", "IFileName", "SoundOn"}) {
    (void)GetPrExh(key, text);
    const std::string written = SetPrExh(key, std::string_view("v1"), "", text);
    if (GetPrExh(key, written) != "v1") std::abort();
    (void)DelPrExh(key, text);
    (void)SetPrExhOld(key, orv::Value::text("v2"), text);
  }
  (void)SortProp(orv::Value::text(text));
  for (int n = -1; n < 6; ++n) (void)GetValNum(text, n);
  (void)TRangeSound(orv::Value::text(text));

  if (nc(text).size() > text.size()) std::abort();
  (void)nc(text, " ", true, false);
  (void)nc(text, " ", false, true);
  const std::string clean = ClearText(text);
  if (!clean.empty() && (clean.front() == ' ' || clean.back() == ' ')) std::abort();
  (void)dels1(text, "CIT");
  return 0;
}
