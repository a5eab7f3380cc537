// Reads every record, all fields and memos, of a generated frames table
// (the show sets' frame list) and prints our time, python3-dbfread's time
// on the same file and the time to read both files' bytes once.
//
//   bench_table_read [RECORDS] [FOLDER]   (defaults: 100000, a temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace {

using namespace orv::table;
using orv::Value;
using Clock = std::chrono::steady_clock;

// Reads the clock at the moment of the call, so the place of the call decides what is counted.
// ReadOurs calls it in its return statement, before its table and row are destroyed.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Ends the process with status 2 on the first failure, so the code after a call can rely on its
// success.
void Check(const Status& s) {
  if (!s.ok()) {
    std::fprintf(stderr, "bench_table_read: %s\n", s.ToString().c_str());
    std::exit(2);
  }
}

// Builds a Windows path from one of eight base names and a number below 10000 without leading
// zeros, such as C:\Genealogie\Media\Foto\portret_417.jpg. The length varies, and with it the memo
// size.
std::string Path(std::mt19937& rng, const char* folder, const char* ext) {
  static const char* kNames[] = {"grootvader_jan", "bruiloft_1927", "huis_zwolle",
                                 "familie_reunie", "doopakte",      "emigratie_canada",
                                 "album_2",        "portret"};
  return std::string("C:\\Genealogie\\Media\\") + folder + "\\" + kNames[rng() % 8] + "_" +
         std::to_string(rng() % 10000) + ext;
}

// Returns exactly n bytes. The text starts at an offset from 0 to 59 and wraps around at its end;
// the "- 1" leaves out the terminating NUL, which would otherwise land in the memos.
std::string Words(std::mt19937& rng, size_t n) {
  static const char kText[] =
      "Hendrik Jan de Vries was born in Zwolle on 17 April 1902, the son of a baker. "
      "He married Aaltje Bakker in Kampen; they had three children. ";
  std::string s;
  size_t at = rng() % 60;
  while (s.size() < n) s.push_back(kText[at++ % (sizeof kText - 1)]);
  return s;
}

// The frames table of a show set, with memo sizes like real ones: file
// names in most frames, a description and a property string in every one,
// an embedded object now and then.
void Generate(const std::string& path, int records) {
  TableSpec spec;
  spec.version = TableVersion::kVisualFoxPro;
  // The order matters: Generate addresses fields by their position in this list, so 3 is IFILENAME
  // and 12 is DESCRIPT. Inserting a field here means renumbering the calls below.
  spec.fields = {{"IDSHOW", FieldType::kInteger, 4},   {"FRAME", FieldType::kInteger, 4},
                 {"XNAME", FieldType::kCharacter, 30}, {"IFILENAME", FieldType::kMemo, 4},
                 {"AFILENAME", FieldType::kMemo, 4},   {"VFILENAME", FieldType::kMemo, 4},
                 {"TFILENAME", FieldType::kMemo, 4},   {"IMAGE", FieldType::kMemo, 4},
                 {"AUDIO", FieldType::kMemo, 4},       {"VIDEO", FieldType::kMemo, 4},
                 {"TEXT", FieldType::kMemo, 4},        {"OLE_OBJECT", FieldType::kGeneral, 4},
                 {"DESCRIPT", FieldType::kMemo, 4},    {"PROPERTY", FieldType::kMemo, 4},
                 {"TT", FieldType::kCharacter, 1}};
  std::unique_ptr<TableFile> t;
  Check(TableFile::Create(path, spec, &t));
  // The fixed seed makes the generated data repeatable, so timings of separate runs with the same
  // record count can be compared.
  std::mt19937 rng(20261222);
  std::vector<std::pair<int, Value>> v;
  for (int i = 0; i < records; ++i) {
    // The list is reused, so it must be emptied first; otherwise an optional field of the previous
    // record would slip into this one.
    v.clear();
    // Every 500 records form one show, and both numbers start at 1. Record i = 1234 becomes show
    // 3, frame 235.
    v.emplace_back(0, Value::integer(1 + i / 500));
    v.emplace_back(1, Value::integer(1 + i % 500));
    v.emplace_back(2, Value::text("Frame " + std::to_string(i)));
    v.emplace_back(3, Value::text(Path(rng, "Foto", ".jpg")));
    // The optional fields are drawn independently: about half the records get a sound name, a
    // tenth a video name and a fifth a text name. The matching AUDIO, VIDEO and TEXT fields have
    // draws of their own, so one may be filled without the other.
    if (rng() % 2) v.emplace_back(4, Value::text(Path(rng, "Geluid", ".mp3")));
    if (rng() % 10 == 0) v.emplace_back(5, Value::text(Path(rng, "Video", ".mp4")));
    if (rng() % 5 == 0) v.emplace_back(6, Value::text(Path(rng, "Tekst", ".rtf")));
    v.emplace_back(7, Value::text(Path(rng, "Foto", ".jpg")));
    if (rng() % 2) v.emplace_back(8, Value::text(Path(rng, "Geluid", ".mp3")));
    if (rng() % 10 == 0) v.emplace_back(9, Value::text(Path(rng, "Video", ".mp4")));
    if (rng() % 5 == 0) v.emplace_back(10, Value::text(Words(rng, 200 + rng() % 400)));
    // About one record in fifty gets an object of 2000 to 5999 bytes.
    if (rng() % 50 == 0)
      v.emplace_back(11, Value::binary(std::string(2000 + rng() % 4000, '\x15')));
    v.emplace_back(12, Value::text(Words(rng, 40 + rng() % 300)));
    v.emplace_back(13, Value::text("rnDelay=" + std::to_string(rng() % 9000) + ";rcEffect=fade;" +
                                   Words(rng, 100 + rng() % 500)));
    // Two of three remainders are nonzero, so about two thirds of the records get "I".
    v.emplace_back(14, Value::text(rng() % 3 ? "I" : "T"));
    uint32_t recno;
    Check(t->Append(v, &recno));
  }
}

// The time includes opening the table. The two counters are reset on every call, so after repeated
// runs they hold the totals of one pass, not a sum.
double ReadOurs(const std::string& path, uint64_t* values, uint64_t* bytes) {
  const auto start = Clock::now();
  std::unique_ptr<TableFile> t;
  OpenOptions o;
  o.read_only = true;
  Check(TableFile::Open(path, o, &t));
  const int fields = static_cast<int>(t->fields().size());
  // One value per field, reused from record to record, as a record buffer.
  std::vector<Value> row(static_cast<size_t>(fields));
  *values = 0;
  *bytes = 0;
  // Record numbers start at 1, so the last one equals record_count(). The deleted flag is not
  // looked at; deleted records would count as well.
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    bool deleted;
    Check(t->ReadRecord(r, &row, &deleted));
    // Visits each value once, so 100000 generated records of 15 fields give 1500000 values.
    for (const Value& v : row) {
      ++*values;
      *bytes += v.text_or_bytes().size();
    }
  }
  return Seconds(start);
}

// The lower bound for any reader: the bytes are fetched in blocks of 1 MiB and not interpreted.
double ReadFloor(const std::vector<std::string>& paths) {
  const auto start = Clock::now();
  std::vector<char> buf(1 << 20);
  uint64_t sum = 0;
  for (const auto& p : paths) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    // A file that cannot be opened is skipped and adds nothing to the time.
    if (!f) continue;
    size_t n;
    // Touches one byte per block, so the figure stays close to the pure cost of reading.
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
      sum += static_cast<unsigned char>(buf[n - 1]);
    std::fclose(f);
  }
  const double s = Seconds(start);
  if (sum == 1) std::puts("");  // keeps the reads from being optimized away
  return s;
}

// Runs the script in a shell and takes the seconds it prints as the result. A shell that cannot be
// started, or output that does not begin with a number, gives -1; the script's error messages are
// discarded.
double ReadDbfread(const std::string& path) {
  const std::string cmd = std::string("'") + ORV_SYSTEM_PYTHON + "' '" + ORV_BENCH_DBFREAD_SCRIPT +
                          "' '" + path + "' 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::filesystem::path folder;
  bool temporary = false;
  if (argc > 2) {
    // A folder named by the caller is kept after the run, and only a folder made here is deleted.
    folder = argv[2];
  } else {
    folder = std::filesystem::temp_directory_path() /
             ("orv_bench_table_" + std::to_string(std::random_device{}()));
    temporary = true;
  }
  std::filesystem::create_directories(folder);
  const std::string dbf = (folder / "frames.dbf").string();
  const std::string fpt = (folder / "frames.fpt").string();
  // An existing table is reused, so RECORDS has effect only when the folder holds no frames.dbf
  // yet.
  if (!std::filesystem::exists(dbf)) {
    const auto start = Clock::now();
    Generate(dbf, records);
    std::printf("generated %d records in %.2f s\n", records, Seconds(start));
  }
  std::printf("files: frames.dbf %.1f MB, frames.fpt %.1f MB\n",
              std::filesystem::file_size(dbf) / 1e6, std::filesystem::file_size(fpt) / 1e6);

  // Warm the page cache once so that every reader starts alike.
  ReadFloor({dbf, fpt});
  // Start values above any real time, so the first round replaces them.
  double floor = 1e9, ours = 1e9;
  uint64_t values = 0, bytes = 0;
  for (int i = 0; i < 5; ++i) {
    // Both readers run in every round, so a slow spell of the machine is likely to touch both and
    // the ratio stays meaningful.
    floor = std::min(floor, ReadFloor({dbf, fpt}));
    ours = std::min(ours, ReadOurs(dbf, &values, &bytes));
  }
  const double theirs = ReadDbfread(dbf);
  std::printf("values read: %llu (%.1f MB of text and bytes)\n",
              static_cast<unsigned long long>(values), bytes / 1e6);
  std::printf("floor (read both files once): %8.3f ms\n", floor * 1e3);
  std::printf("ours (best of 5):             %8.3f ms   %.2fx the floor\n", ours * 1e3,
              ours / floor);
  // The -1 of a failed run falls through to the "not available" line.
  if (theirs > 0)
    std::printf("python3-dbfread:              %8.3f ms   ours is %.1fx faster\n", theirs * 1e3,
                theirs / ours);
  else
    std::printf("python3-dbfread: not available\n");
  if (temporary) std::filesystem::remove_all(folder);
  return 0;
}
