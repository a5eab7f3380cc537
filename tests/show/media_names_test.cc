#include "show/media_names.h"

#include <gtest/gtest.h>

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

TEST(EmbeddedMediaName, GeneratedNames) {
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kAudio, "P", 42, "wav"), "WP000042.wav");
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kVideo, "D", 7, ""), "VD000007");
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kText, "S", 1234567, "rtf"), "TS1234567.rtf");
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kImage, "P", 3, "jpg"), "EP000003.jpg");
  EXPECT_EQ(ThumbnailName(12), "Th000012.jpg");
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

}  // namespace
}  // namespace orv::show
