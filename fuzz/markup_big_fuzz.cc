// link: orv_show
// The description cleaner on texts of megabytes: the input is two motifs
// (split at the first zero byte), each repeated until the text is a few
// megabytes, the first run before the second (many opening tags before many
// closing ones is where a quadratic pairing shows). Run with -timeout: a
// pass that is not linear in the text takes minutes here instead of a
// fraction of a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "show/markup.h"

namespace {

constexpr size_t kTarget = 2 << 20;  // bytes of text per run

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
