// Codes per second of nsoundex (custom options) and of the Daitch–Mokotoff
// coder, and the time to write the coding table at first use.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "genealogy/dmsoundex.h"
#include "genealogy/soundex.h"
#include "platform/table/table.h"

namespace {

double Millis(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main() {
  using orv::genealogy::DmSoundex;
  namespace fs = std::filesystem;
  std::random_device rd;
  const fs::path dir =
      fs::temp_directory_path() / ("orvshow_bench_phonetic_" + std::to_string(rd()));
  fs::create_directories(dir);
  const std::vector<std::string> names = {
      "Moskowitz", "Schwarzenegger", "Peters",   "Lewinsky", "Auerbach",   "Jackson",
      "Kowalczyk", "Rubinstein",     "McDonald", "deVries",  "de la Cruz", "Szczepanski"};

  orv::table::Session session;
  DmSoundex dm(session, (dir / "dmsoundex.dbf").string());
  auto t0 = std::chrono::steady_clock::now();
  // This single call takes the cost of the coding table, so the loop below measures coding alone.
  dm.dmsoundex("first");
  auto t1 = std::chrono::steady_clock::now();
  size_t total = 0;
  const int kDmCodes = 200000;
  // Adding up the code lengths uses every result, which keeps the calls from being optimized away;
  // the sum is printed at the end as the checksum. The index cycles through the names.
  for (int i = 0; i < kDmCodes; ++i) total += dm.dmsoundex(names[i % names.size()]).size();
  auto t2 = std::chrono::steady_clock::now();

  orv::genealogy::SoundexSettings custom;
  custom.option = 3;
  custom.flag4 = custom.flag16 = custom.flag64 = true;
  const int kSoundexCodes = 2000000;
  // Runs ten times as many calls as the loop above; the printed rates are per second, so they
  // still compare.
  for (int i = 0; i < kSoundexCodes; ++i) {
    total += orv::genealogy::nsoundex(names[i % names.size()], custom, nullptr).size();
  }
  auto t3 = std::chrono::steady_clock::now();

  std::printf("coding table written and read at first use: %.1f ms\n", Millis(t0, t1));
  // Codes per millisecond times 1000: 200000 codes in 400 ms give 500000 names/s.
  std::printf("dmsoundex: %.0f names/s\n", kDmCodes / Millis(t1, t2) * 1000.0);
  std::printf("nsoundex (custom options): %.0f names/s\n", kSoundexCodes / Millis(t2, t3) * 1000.0);
  std::printf("(checksum %zu)\n", total);
  session.CloseAll();
  std::error_code ec;
  fs::remove_all(dir, ec);
  // The figures are printed even when the coder reports an error; only the exit code tells.
  return dm.status().ok() ? 0 : 1;
}
