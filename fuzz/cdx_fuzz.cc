// link: orv_table
// Feeds the input as the ".cdx" beside a small fixed table, then opens the
// table, walks and seeks every tag in both directions and changes a record
// (which updates every tag), so that the header, directory, node decoding,
// walking and maintenance code all meet damaged files.
//
// ORV_CDX_FUZZ_SEED=FILE writes the index of the fixed table to FILE (the
// seed corpus is made that way) and exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/table/index.h"
#include "platform/table/table.h"

#include <unistd.h>

namespace {

using namespace orv;
using namespace orv::table;

struct Fixed {
  std::string dir;
  std::string dbf;
  std::string cdx;
  std::string dbf_bytes;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spill(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

FieldDef Def(const char* name, FieldType type, int width, int decimals = 0) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

const Fixed& Setup() {
  static Fixed fixed = [] {
    Fixed f;
    f.dir =
        (std::filesystem::temp_directory_path() / ("orv_cdx_fuzz_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(f.dir);
    f.dbf = f.dir + "/t.dbf";
    f.cdx = f.dir + "/t.cdx";
    TableSpec spec;
    spec.fields = {Def("NAME", FieldType::kCharacter, 24), Def("NUM", FieldType::kInteger, 4),
                   Def("PRICE", FieldType::kNumeric, 8, 2), Def("BORN", FieldType::kDate, 8)};
    std::unique_ptr<TableFile> t;
    if (!TableFile::Create(f.dbf, spec, &t).ok()) std::abort();
    for (int i = 0; i < 120; ++i) {
      uint32_t r = 0;
      const std::string name =
          std::string(1, static_cast<char>('A' + i % 26)) + "name" + std::to_string(i * 37 % 120);
      if (!t->Append({{0, Value::text(name)},
                      {1, Value::integer(i * 7 % 50 - 20)},
                      {2, Value::number(i * 1.25)},
                      {3, Value::date(Date{2000, 1, static_cast<int8_t>(1 + i % 28)})}},
                     &r)
               .ok()) {
        std::abort();
      }
      if (i % 9 == 0 && !t->SetDeleted(r, true).ok()) std::abort();
    }
    const std::vector<TagSpec> tags = {{"NAME", "UPPER(name)", "", false, false},
                                       {"NUM", "num", "", false, false},
                                       {"ID", "STR(num,6)+name", "", false, true},
                                       {"DELETED", "DELETED()", "", false, false},
                                       {"LIVE", "price", ".NOT.DELETED()", false, false},
                                       {"BORN", "DTOS(born)", "", true, false}};
    if (!CreateIndex(*t, tags).ok()) std::abort();
    t.reset();
    f.dbf_bytes = Slurp(f.dbf);
    return f;
  }();
  return fixed;
}

void Exercise(TableFile& t) {
  StructuralIndex* index = t.structural_index();
  if (!index) return;
  for (const std::string& name : index->TagNames()) {
    std::unique_ptr<RecordOrder> order;
    if (!index->OpenOrder(name, &order).ok() || !order) continue;
    uint32_t r = 0;
    // The walks are bounded by the index layer's own loop guards; this cap
    // only stops a run that would otherwise be reported as a hang.
    int steps = 0;
    for (Status s = order->First(&r); s.ok() && r != 0 && steps < 100000; s = order->Next(&r))
      ++steps;
    steps = 0;
    for (Status s = order->Last(&r); s.ok() && r != 0 && steps < 100000; s = order->Prev(&r))
      ++steps;
    bool found = false;
    for (const Value& key : {Value::text("B"), Value::text("Cname5"), Value::integer(3),
                             Value::number(2.5), Value::logical(true), Value::text("")}) {
      (void)order->Seek(key, false, &r, &found);
      (void)order->Seek(key, true, &r, &found);
      (void)order->Next(&r);
      (void)order->Prev(&r);
    }
    (void)order->PositionAt(5);
    (void)order->Prev(&r);
  }
  // Changes reach every tag, damaged or not.
  (void)t.Write(3, 0, Value::text("Zzz"));
  (void)t.Write(4, 1, Value::integer(-99));
  (void)t.SetDeleted(5, true);
  uint32_t appended = 0;
  (void)t.Append({{0, Value::text("Mid")}, {1, Value::integer(7)}}, &appended);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const Fixed& f = Setup();
  if (const char* seed = std::getenv("ORV_CDX_FUZZ_SEED")) {
    std::filesystem::copy_file(f.cdx, seed, std::filesystem::copy_options::overwrite_existing);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixed& f = Setup();
  Spill(f.dbf, reinterpret_cast<const uint8_t*>(f.dbf_bytes.data()), f.dbf_bytes.size());
  Spill(f.cdx, data, size);
  std::unique_ptr<TableFile> t;
  if (!TableFile::Open(f.dbf, OpenOptions{}, &t).ok()) return 0;
  Exercise(*t);
  return 0;
}
