// The description cleaner on long descriptions: prints milliseconds and
// milliseconds per megabyte of nc() and ClearText() on texts of 1 MB and
// 10 MB of several shapes (plain words with formatting codes, "[HID:]"
// pairs, size blocks, many opening tags before many closing ones). A linear
// cleaner shows the same figure per megabyte at both sizes.
//
//   bench_markup [MEGABYTES...]   (defaults: 1 10)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "show/markup.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Repeat(const std::string& motif, size_t bytes) {
  std::string out;
  out.reserve(bytes + motif.size());
  while (out.size() < bytes) out += motif;
  return out;
}

struct Shape {
  const char* name;
  std::string (*make)(size_t bytes);
};

const Shape kShapes[] = {
    {"words+codes",
     [](size_t n) {
       return Repeat(
           "He was born in [BOLD:]Zwolle[:BOLD] on 17 April 1902,[:CR:] the son of a baker. ", n);
     }},
    {"hid-pairs", [](size_t n) { return Repeat("[HID:]x[:HID]", n); }},
    {"size-blocks", [](size_t n) { return Repeat("[SIZE:]12;text [:SIZE]", n); }},
    {"opens-then-closes",
     [](size_t n) { return Repeat("[CIT:]a", n / 2) + Repeat("[:CIT]", n / 2); }},
    {"size-opens-then-closes",
     [](size_t n) { return Repeat("[SIZE:]a", n / 2) + Repeat("[:SIZE]", n / 2); }},
    {"unbroken", [](size_t n) { return std::string(n, 'x') + "[:CR:]"; }},
};

double Millis(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {1, 10};
  std::printf("%-24s %8s %10s %10s %12s %12s\n", "shape", "MB", "nc ms", "nc ms/MB", "clear ms",
              "clear ms/MB");
  size_t sink = 0;
  for (const Shape& shape : kShapes) {
    for (double mb : sizes) {
      const std::string text = shape.make(static_cast<size_t>(mb * (1 << 20)));
      const double real_mb = static_cast<double>(text.size()) / (1 << 20);
      auto start = Clock::now();
      sink += orv::show::nc(text, " ").size();
      const double nc_ms = Millis(start);
      start = Clock::now();
      sink += orv::show::ClearText(text).size();
      const double clear_ms = Millis(start);
      std::printf("%-24s %8.2f %10.1f %10.1f %12.1f %12.1f\n", shape.name, real_mb, nc_ms,
                  nc_ms / real_mb, clear_ms, clear_ms / real_mb);
    }
  }
  return sink == 1 ? 1 : 0;
}
