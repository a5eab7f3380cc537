// Builds the frames table's playing-order tag over 100 000 records, then
// runs 100 000 seeks and one full walk in tag order. Prints the times and
// the build time as a ratio of std::sort on the same keys in memory.
//
//   bench_index [RECORDS] [FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/table/expr.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace {

using namespace orv;
using namespace orv::table;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

FieldDef Def(const char* name, FieldType type, int width) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// Returns 1, for use as the exit code of main.
int Fail(const Status& s, const char* what) {
  std::fprintf(stderr, "bench_index: %s: %s\n", what, s.ToString().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  namespace fs = std::filesystem;
  // A folder named on the command line is kept at the end; only the temporary one is deleted.
  const fs::path dir = argc > 2 ? fs::path(argv[2])
                                : fs::temp_directory_path() /
                                      ("orv_bench_index_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string path = (dir / "exp_shw.dbf").string();
  // A named folder may still hold the table and index of an earlier run, so both are removed
  // before the new table is created.
  fs::remove(path);
  fs::remove(dir / "exp_shw.cdx");

  // Shows of 1 to 400 frames in a shuffled record order.
  TableSpec spec;
  // The order of the fields matters, because the appends below address them by position 0, 1 and
  // 2.
  spec.fields = {Def("IDSHOW", FieldType::kInteger, 4), Def("FRAME", FieldType::kInteger, 4),
                 Def("XNAME", FieldType::kCharacter, 30)};
  std::vector<std::pair<int, int>> frames;
  std::mt19937 rng(7);
  // The inner loop also stops at n, cutting the last show short, so exactly n pairs are made and
  // no pair occurs twice.
  for (int show = 1; frames.size() < n; ++show) {
    const int count = 1 + static_cast<int>(rng() % 400);
    for (int f = 1; f <= count && frames.size() < n; ++f) frames.push_back({show, f});
  }
  // Without the shuffle the records would already lie in key order, and both the sort and the
  // index build would get presorted input.
  std::shuffle(frames.begin(), frames.end(), rng);
  {
    // The inner scope closes this handle before the table is opened again for exclusive use.
    std::unique_ptr<TableFile> t;
    Status s = TableFile::Create(path, spec, &t);
    if (!s.ok()) return Fail(s, "create");
    for (const auto& [show, frame] : frames) {
      uint32_t r = 0;
      s = t->Append(
          {{0, Value::integer(show)}, {1, Value::integer(frame)}, {2, Value::text("exhibit")}}, &r);
      if (!s.ok()) return Fail(s, "append");
    }
  }
  OpenOptions exclusive;
  exclusive.exclusive = true;
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, exclusive, &t);
  if (!s.ok()) return Fail(s, "open");

  // The same keys in memory, sorted with std::sort.
  std::vector<std::pair<std::string, uint32_t>> keys;
  keys.reserve(n);
  // Record r holds frames[r - 1]. Each number is padded on the left to six characters, so text
  // order equals number order: show 12, frame 3 gives "    12     3", which sorts before frame 10
  // of that show.
  for (uint32_t r = 1; r <= n; ++r)
    keys.push_back({FoxStr(frames[r - 1].first, 6) + FoxStr(frames[r - 1].second, 6), r});
  // A copy is sorted because the seeks below need keys in record order.
  auto sort_keys = keys;
  const auto s0 = Clock::now();
  std::sort(sort_keys.begin(), sort_keys.end());
  const auto s1 = Clock::now();

  const auto b0 = Clock::now();
  s = CreateIndex(*t, {{"id", "STR(idshow,6)+STR(frame,6)", "", false, false}});
  const auto b1 = Clock::now();
  if (!s.ok()) return Fail(s, "build");

  std::unique_ptr<RecordOrder> order;
  s = t->structural_index()->OpenOrder("id", &order);
  if (!s.ok()) return Fail(s, "order");
  std::vector<uint32_t> probes(n);
  // Probes are record numbers from 1 to n, drawn before the clock starts; some may repeat.
  for (uint32_t i = 0; i < n; ++i) probes[i] = 1 + static_cast<uint32_t>(rng() % n);
  uint32_t hits = 0;
  const auto q0 = Clock::now();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = 0;
    bool found = false;
    // Looks up the key of the probed record. Keys are unique, so only that record is a right
    // answer.
    s = order->Seek(Value::text(keys[probes[i] - 1].first), true, &r, &found);
    if (!s.ok()) return Fail(s, "seek");
    // Counts a hit only if the seek reports a match and also lands on the expected record.
    hits += found && r == probes[i];
  }
  const auto q1 = Clock::now();

  uint32_t walked = 0, r = 0;
  const auto w0 = Clock::now();
  // A record number of 0 marks the end of the order; an error also stops the walk and is reported
  // after the timing.
  for (s = order->First(&r); s.ok() && r != 0; s = order->Next(&r)) ++walked;
  const auto w1 = Clock::now();
  if (!s.ok()) return Fail(s, "walk");
  // Compares the number of records visited, not their sequence.
  const bool same = walked == n;

  const double sort_ms = Ms(s0, s1), build_ms = Ms(b0, b1);
  std::printf("records            %u\n", n);
  std::printf("std::sort of keys  %8.1f ms\n", sort_ms);
  std::printf("build tag          %8.1f ms   (%.2f x the sort; aim: within 3 x)\n", build_ms,
              build_ms / sort_ms);
  // Milliseconds times 1000 over n: 500 ms for 100000 seeks is 5 us each.
  std::printf("%u seeks       %8.1f ms   (%.2f us each, %u hits)\n", n, Ms(q0, q1),
              Ms(q0, q1) * 1000.0 / n, hits);
  std::printf("ordered walk       %8.1f ms   (%u records%s)\n", Ms(w0, w1), walked,
              same ? "" : ", MISMATCH");
  std::printf("index file         %8.1f KiB\n",
              static_cast<double>(fs::file_size(dir / "exp_shw.cdx")) / 1024.0);
  // The table is closed before its folder is deleted.
  t.reset();
  if (argc <= 2) fs::remove_all(dir);
  // The exit code depends on correct seeks and a complete walk; missing the time aim does not fail
  // the run.
  return hits == n && same ? 0 : 1;
}
