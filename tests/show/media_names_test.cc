#include "show/media_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "../support/native_path.h"

#include "show_set_fixture.h"

namespace orv::show {
namespace {

TEST(FileNamePart, CutsAtLastSeparator) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"C:\\Photos\\Grandma.JPG", "Grandma.JPG"},
      {"..\\..\\etc\\passwd", "passwd"},
      {"../../etc/passwd", "passwd"},
      {"/abs/path/a.wav", "a.wav"},
      {"mixed/dir\\b.jpg", "b.jpg"},
      {"plain.bmp", "plain.bmp"},
      {"folder\\", ""},
      {"..", ""},
      {".", ""},
      {"x\\..", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.stored), c.expected) << c.stored;
}

TEST(MediaFolder, ResolvesInsideFolderIgnoringCase) {
  testing::TempFolder tmp;
  testing::WriteFile(tmp.path() / "SOURCE" / "grandma.jpg", "x");
  testing::WriteFile(tmp.path() / "SOURCE" / "Exact.png", "x");
  testing::WriteFile(tmp.path() / "passwd", "outside");
  os::Os& os = os::SystemOs();
  const std::string media = FindMediaFolder(tmp.str(), os);
  ASSERT_EQ(media, tmp.str() + "SOURCE" + os::kSeparator);
  MediaFolder folder(media, os);

  ResolvedMedia r = folder.Resolve("C:\\Photos\\Grandma.JPG");
  EXPECT_TRUE(r.exists);
  EXPECT_TRUE(orv::testing::NamesFile(r.path, media + "grandma.jpg"));

  r = folder.Resolve("grandma.JPG  ");
  EXPECT_TRUE(r.exists);
  EXPECT_TRUE(orv::testing::NamesFile(r.path, media + "grandma.jpg"));

  r = folder.Resolve("Exact.png");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, media + "Exact.png");

  // A climbing name stays inside the media folder and is missing there.
  r = folder.Resolve("..\\passwd");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.path, media + "passwd");
  r = folder.Resolve("..");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.path, "");

  r = folder.Resolve("nothere.jpg");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.path, media + "nothere.jpg");
}

TEST(MediaFolder, FolderFoundInOtherSpellings) {
  for (const char* name : {"Source", "source"}) {
    testing::TempFolder tmp;
    testing::WriteFile(tmp.path() / name / "a.jpg", "x");
    EXPECT_TRUE(orv::testing::NamesFile(FindMediaFolder(tmp.str(), os::SystemOs()),
                                        tmp.str() + name + os::kSeparator));
  }
  testing::TempFolder empty;
  EXPECT_EQ(FindMediaFolder(empty.str(), os::SystemOs()), "");
}

#ifndef _WIN32

// Links are followed only as far as the media folder reaches: a link to a
// file outside it, or a media folder that is itself a link out of the set,
// finds nothing, and the reason says why. Links that stay inside work.
TEST(MediaFolder, LinksOutOfTheSetAreMissingWithAReason) {
  testing::TempFolder tmp;
  const auto set = tmp.path() / "set";
  testing::WriteFile(set / "SOURCE" / "inside.jpg", "in");
  testing::WriteFile(set / "exp_shw.dbf", "table beside the media folder");
  testing::WriteFile(tmp.path() / "elsewhere" / "secret.txt", "outside");
  std::filesystem::create_symlink(tmp.path() / "elsewhere" / "secret.txt",
                                  set / "SOURCE" / "secret.txt");
  std::filesystem::create_symlink("../exp_shw.dbf", set / "SOURCE" / "table.dbf");
  std::filesystem::create_symlink("inside.jpg", set / "SOURCE" / "alias.jpg");
  std::filesystem::create_symlink(tmp.path() / "elsewhere" / "secret.txt",
                                  set / "SOURCE" / "SECRET2.TXT");
  os::Os& os = os::SystemOs();
  MediaFolder folder(FindMediaFolder((set.string() + "/"), os), os);

  const struct {
    const char* stored;
    bool exists;
    MediaMissing missing;
    const char* reason_part;
  } cases[] = {
      {"inside.jpg", true, MediaMissing::kNone, ""},
      {"C:\\x\\ALIAS.JPG", true, MediaMissing::kNone, ""},
      {"secret.txt", false, MediaMissing::kOutsideMediaFolder, "outside the media folder"},
      // Found only by the case-insensitive search, refused all the same.
      {"secret2.txt", false, MediaMissing::kOutsideMediaFolder, "outside the media folder"},
      // Inside the set, but not inside its media folder.
      {"table.dbf", false, MediaMissing::kOutsideMediaFolder, "outside the media folder"},
      {"gone.jpg", false, MediaMissing::kNotFound, "is not in the media folder"},
  };
  for (const auto& c : cases) {
    const ResolvedMedia r = folder.Resolve(c.stored);
    EXPECT_EQ(r.exists, c.exists) << c.stored;
    EXPECT_EQ(r.missing, c.missing) << c.stored;
    EXPECT_NE(r.reason.find(c.reason_part), std::string::npos) << c.stored << ": " << r.reason;
    if (!c.exists) {
      EXPECT_FALSE(r.reason.empty()) << c.stored;
    }
  }

  // SOURCE itself a link to a folder outside the set: nothing in it counts.
  const auto other = tmp.path() / "other";
  testing::WriteFile(other / "SOURCE" / "photo.jpg", "x");
  testing::WriteFile(other / "linked" / "photo.jpg", "x");
  const auto linked_set = tmp.path() / "linked_set";
  std::filesystem::create_directories(linked_set);
  std::filesystem::create_symlink(other / "linked", linked_set / "SOURCE");
  const std::string media = FindMediaFolder(linked_set.string() + "/", os);
  ASSERT_FALSE(media.empty());
  MediaFolder outside(media, os);
  const ResolvedMedia r = outside.Resolve("photo.jpg");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.missing, MediaMissing::kMediaFolderOutsideSet);
  EXPECT_NE(r.reason.find("leads outside the show set"), std::string::npos) << r.reason;
  // A FIFO is something, but no medium.
  ASSERT_EQ(mkfifo((set / "SOURCE" / "pipe.wav").c_str(), 0644), 0);
  const ResolvedMedia pipe = folder.Resolve("pipe.wav");
  EXPECT_FALSE(pipe.exists);
  EXPECT_EQ(pipe.missing, MediaMissing::kNotRegularFile);
}

#else
TEST(MediaFolder, LinksOutOfTheSetAreMissingWithAReason) {
  GTEST_SKIP() << "symbolic links and FIFOs made the POSIX way; Wine makes no Windows links "
                  "(CreateSymbolicLinkW answers yes and makes none)";
}
#endif

// A path from a UTF-8 name: a narrow text would be read in the ANSI code
// page on Windows and make "cafÃ©.bmp" of "café.bmp".
std::filesystem::path Utf8Path(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Names compare as Windows compares them: any letter case of any script,
// and names left as the raw bytes of the table's code page by an unzip
// that did not convert them.
TEST(MediaFolder, UnicodeCaseAndCodePageNames) {
  EXPECT_EQ(FoldNameCase("CAFÉ.BMP"), FoldNameCase("café.bmp"));
  EXPECT_EQ(FoldNameCase("ΟΔΥΣΣΕΥΣ.jpg"), FoldNameCase("οδυσσευς.JPG"));
  EXPECT_EQ(FoldNameCase("МОСКВА.wav"), FoldNameCase("москва.WAV"));
  EXPECT_NE(FoldNameCase("cafe.bmp"), FoldNameCase("café.bmp"));
  EXPECT_EQ(FoldNameCase("\xFF\xC9raw"), "\xFF\xC9raw");  // not UTF-8: left alone

  testing::TempFolder tmp;
  testing::WriteFile(tmp.path() / "SOURCE" / Utf8Path("café.bmp"), "utf8");
  testing::WriteFile(tmp.path() / "SOURCE" / Utf8Path("οδυσσευς.jpg"), "utf8");  // final sigma
#ifndef _WIN32
  // Windows keeps names in UTF-16: raw code-page bytes cannot name a file
  // there, the system converted them when the file was made.
  testing::WriteFile(tmp.path() / "SOURCE" / "\xC9T\xC9.jpg", "cp1252");  // "ÉTÉ.jpg"
  testing::WriteFile(tmp.path() / "SOURCE" / "\xCC\xEE\xF1\xEA\xE2\xE0.wav", "cp1251");  // "Москва"
#endif
  os::Os& os = os::SystemOs();
  const std::string media = FindMediaFolder(tmp.str(), os);

  MediaFolder western(media, os);  // 1252 unless told
  const struct {
    const char* stored;
    const char* found;  // file name found, nullptr for missing
    bool raw_bytes_on_disk;
  } western_cases[] = {
      {"CAFÉ.BMP", "café.bmp", false},         {"C:\\Mes photos\\Café.bmp", "café.bmp", false},
      {"ΟΔΥΣΣΕΥΣ.JPG", "οδυσσευς.jpg", false}, {"été.JPG", "\xC9T\xC9.jpg", true},
      {"ÉTÉ.jpg", "\xC9T\xC9.jpg", true},      {"Москва.wav", nullptr, false},  // not a 1252 name
  };
  for (const auto& c : western_cases) {
#ifdef _WIN32
    if (c.raw_bytes_on_disk) continue;
#endif
    const ResolvedMedia r = western.Resolve(c.stored);
    EXPECT_EQ(r.exists, c.found != nullptr) << c.stored;
    if (c.found) {
      EXPECT_EQ(r.path, media + c.found) << c.stored;
    }
  }
#ifndef _WIN32
  MediaFolder cyrillic(media, os, 1251);
  const ResolvedMedia r = cyrillic.Resolve("МОСКВА.WAV");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, media + "\xCC\xEE\xF1\xEA\xE2\xE0.wav");
#endif
}

}  // namespace
}  // namespace orv::show
