// Media names as the Windows application stores them (drive letters, UNC
// shares, backslashes, long-path prefixes) resolve to the file of that name
// in the set's media folder on every system; on Windows also a media folder
// past MAX_PATH and names beyond ASCII.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#endif

#include "platform/os/os.h"
#include "platform/file/file.h"
#include "platform/table/table.h"
#include "show/media_names.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

TEST(StoredWindowsNames, EveryFormFindsTheFileInTheMediaFolder) {
  testing::TempFolder tmp;
  testing::WriteFile(tmp.path() / "SOURCE" / "grandma.jpg", "x");
  os::Os& os = os::SystemOs();
  const std::string media = FindMediaFolder(tmp.str(), os);
  ASSERT_FALSE(media.empty());
  MediaFolder folder(media, os);
  const struct {
    const char* stored;
    bool exists;
  } cases[] = {
      {"C:\\Photos\\grandma.jpg", true},                   // drive letter
      {"d:/photos/GRANDMA.JPG", true},                     // other drive, slashes, other case
      {"\\\\server\\share\\Family\\grandma.jpg", true},    // UNC share
      {"\\\\?\\C:\\Very\\Long\\Path\\grandma.jpg", true},  // long-path prefix
      {"\\\\?\\UNC\\server\\share\\grandma.jpg", true},    // long-path UNC
      {"Family\\2001/grandma.jpg", true},                  // relative, mixed separators
      {"C:\\Photos\\grandpa.jpg", false},                  // the name decides, not the folder
  };
  for (const auto& c : cases) {
    const ResolvedMedia r = folder.Resolve(c.stored);
    EXPECT_EQ(r.exists, c.exists) << c.stored;
    if (c.exists) {
      EXPECT_EQ(r.path, media + "grandma.jpg") << c.stored;
    } else {
      EXPECT_EQ(r.path, media + "grandpa.jpg") << c.stored;
    }
  }
  // A stored folder without a file name names nothing.
  EXPECT_EQ(folder.Resolve("\\\\server\\share\\").path, "");
  EXPECT_EQ(folder.Resolve("C:\\Photos\\").path, "");
}

#ifdef _WIN32

// Creates `path` (UTF-8) through the engine's file layer, which takes the
// wide-character API on Windows.
void Touch(const std::string& path) {
  std::unique_ptr<file::File> f;
  ASSERT_TRUE(file::File::Open(path, file::File::Mode::kCreateNew, &f).ok()) << path;
  ASSERT_TRUE(f->WriteAt(0, "x", 1).ok());
}

// A media folder deeper than MAX_PATH, reached through the \\?\ prefix: the
// lookup, the listing and the engine's opens take the wide API's long form.
TEST(WindowsPaths, MediaFolderAndTableBeyondMaxPath) {
  testing::TempFolder tmp;
  std::string folder = "\\\\?\\" + tmp.str();
  for (int i = 0; folder.size() < 300; ++i) {
    folder += "level" + std::to_string(i) + std::string(40, 'x') + "\\";
    ASSERT_TRUE(CreateDirectoryW(std::wstring(folder.begin(), folder.end()).c_str(), nullptr))
        << folder;
  }
  const std::string source = folder + "SOURCE";
  ASSERT_TRUE(CreateDirectoryW(std::wstring(source.begin(), source.end()).c_str(), nullptr));
  Touch(source + "\\Grandma.jpg");
  os::Os& os = os::SystemOs();
  const std::string media = FindMediaFolder(folder, os);
  ASSERT_EQ(media, source + "\\");
  MediaFolder names(media, os);
  const ResolvedMedia r = names.Resolve("C:\\Photos\\GRANDMA.JPG");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, media + "Grandma.jpg");  // the file's own spelling

  // A table there: created, written, read back.
  const std::string table_path = folder + "frames.dbf";
  table::TableSpec spec;
  spec.fields = {{"N", table::FieldType::kInteger, 4}};
  ASSERT_TRUE(table::CreateTable(table_path, spec).ok());
  std::unique_ptr<table::TableFile> t;
  ASSERT_TRUE(table::TableFile::Open(table_path, table::OpenOptions{}, &t).ok());
  uint32_t recno = 0;
  ASSERT_TRUE(t->Append({{0, Value::integer(42)}}, &recno).ok());
  Value v;
  ASSERT_TRUE(t->Read(recno, 0, &v).ok());
  EXPECT_EQ(v, Value::integer(42));
}

// Names beyond ASCII travel as UTF-8 inside the program and as UTF-16 to
// the system: the files are found under their names, and the system sees
// those names (not their bytes in a code page).
TEST(WindowsPaths, NonAsciiFolderAndFileNames) {
  testing::TempFolder tmp;
  const std::string set = tmp.str() + "Familie \xC3\x85ngstr\xC3\xB6m";  // Familie Ångström
  const std::string file =
      "Gro\xC3\x9F"
      "mutter \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.jpg";  // Großmutter Ωμέγα.jpg
  ASSERT_TRUE(CreateDirectoryW(std::filesystem::path(std::u8string(set.begin(), set.end())).c_str(),
                               nullptr));
  const std::string source = set + "\\SOURCE";
  ASSERT_TRUE(CreateDirectoryW(
      std::filesystem::path(std::u8string(source.begin(), source.end())).c_str(), nullptr));
  Touch(source + "\\" + file);
  // The system has the name in UTF-16.
  const std::wstring wide =
      std::filesystem::path(std::u8string(source.begin(), source.end())).wstring() +
      L"\\Gro\u00DFmutter \u03A9\u03BC\u03AD\u03B3\u03B1.jpg";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);

  os::Os& os = os::SystemOs();
  const std::string media = FindMediaFolder(set, os);
  ASSERT_EQ(media, source + "\\");
  MediaFolder names(media, os);
  const ResolvedMedia r = names.Resolve("C:\\Bilder\\" + file);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, media + file);
  EXPECT_FALSE(names.Resolve("C:\\Bilder\\Gro\xC3\x9Fvater.jpg").exists);
}

#endif  // _WIN32

}  // namespace
}  // namespace orv::show
