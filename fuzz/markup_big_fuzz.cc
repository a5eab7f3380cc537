// link: orv_show
// The description cleaner on long texts: the input is two motifs (split at
// the first zero byte), each repeated until the text is 12 KB, the first run
// before the second (many opening tags before many closing ones is where a
// quadratic pairing shows). A linear pass takes milliseconds here, so the
// fuzzer runs at hundreds of inputs a second; fuzz/markup_big.options gives
// it a timeout of a few seconds, which a pass quadratic in its tags exceeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "show/markup.h"

namespace {

constexpr size_t kTarget = 12 << 10;  // bytes of text per run

std::string Repeated(std::string_view motif, size_t bytes) {
  std::string out;
  if (motif.empty()) return out;
  out.reserve(bytes + motif.size());
  while (out.size() < bytes) out.append(motif);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view first = input.substr(0, zero);
  const std::string_view second =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  const std::string text =
      Repeated(first, second.empty() ? kTarget : kTarget / 2) + Repeated(second, kTarget / 2);
  using namespace orv::show;
  if (nc(text).size() > text.size()) std::abort();
  (void)nc(text, " ", true, false);
  (void)ClearText(text);
  return 0;
}
