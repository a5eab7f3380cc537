// The count of a show's media and of those missing, each file once.
#include "show/show_media.h"

#include <gtest/gtest.h>

#include <atomic>

#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;

std::vector<std::string> StoredNames(const MediaCount& count) {
  std::vector<std::string> out;
  for (const MissingMedium& m : count.missing) out.push_back(m.kind + " " + m.stored);
  return out;
}

TEST(ShowMedia, EachDistinctMissingFileOfTheFramesThatPlayCountsOnce) {
  TempFolder tmp;
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "One", .property = "AFileName=nomusic.mp3"}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 2, .name = "Two"}).ok());
  // Frame 2 is written first: the list follows the playing order.
  ASSERT_TRUE(
      w.AddFrame({.idshow = 1, .frame = 2, .property = "IFileName=C:\\Old\\GONE.JPG"}).ok());
  ASSERT_TRUE(w.AddFrame({.idshow = 1,
                          .frame = 1,
                          .property = "IFileName=here.jpg\r\nAFileName=song.wav\r\n"
                                      "VFileName=film.avi\r\nTFileName=letter.rtf"})
                  .ok());
  // The same files again, spelled otherwise; a name found in another case.
  ASSERT_TRUE(w.AddFrame({.idshow = 1,
                          .frame = 3,
                          .property = "IFileName=gone.jpg \r\nAFileName=D:\\x\\Song.WAV\r\n"
                                      "TFileName=HERE.JPG"})
                  .ok());
  // Frames that never play name nothing that counts.
  ASSERT_TRUE(
      w.AddFrame({.idshow = 1, .frame = 4, .property = "IFileName=hidden.jpg\r\nShowOn=No"}).ok());
  ASSERT_TRUE(
      w.AddFrame({.idshow = 1, .frame = 5, .property = "IFileName=deleted.jpg", .deleted = true})
          .ok());
  ASSERT_TRUE(w.AddFrame({.idshow = 2, .frame = 1, .property = "IFileName=other.jpg"}).ok());
  // A name that climbs out of the media folder is missing, however it is spelled.
  ASSERT_TRUE(
      w.AddFrame({.idshow = 1, .frame = 6, .property = "IFileName=..\\..\\etc\\passwd"}).ok());
  ASSERT_TRUE(w.AddMediaFile("here.jpg", "jpeg").ok());
  ASSERT_TRUE(w.AddMediaFile("film.AVI", "avi").ok());
  ASSERT_TRUE(w.Finish().ok());

  const MediaCount count = CountShowMedia(tmp.str(), 1, os::SystemOs());
  EXPECT_EQ(count.error, "");
  EXPECT_FALSE(count.cancelled);
  // gone.jpg, here.jpg, song.wav, film.avi, letter.rtf, passwd.
  EXPECT_EQ(count.files, 6u);
  EXPECT_EQ(StoredNames(count),
            (std::vector<std::string>{"audio song.wav", "text letter.rtf",
                                      "image C:\\Old\\GONE.JPG", "image ..\\..\\etc\\passwd"}));
  ASSERT_EQ(count.missing.size(), 4u);
  EXPECT_NE(count.missing[2].reason.find("GONE.JPG"), std::string::npos) << count.missing[2].reason;
  EXPECT_EQ(MissingMediaLine(count), "4 of 6 media files are missing");

  const MediaCount other = CountShowMedia(tmp.str(), 2, os::SystemOs());
  EXPECT_EQ(MissingMediaLine(other), "1 of 1 media file is missing");
  EXPECT_EQ(MissingMediaLine(CountShowMedia(tmp.str(), 9, os::SystemOs())), "");

  std::atomic<bool> cancel{true};
  EXPECT_TRUE(CountShowMedia(tmp.str(), 1, os::SystemOs(), &cancel).cancelled);
}

TEST(ShowMedia, ASetThatDoesNotOpenSaysWhy) {
  TempFolder tmp;
  const MediaCount count = CountShowMedia(tmp.Sub("nothere"), 1, os::SystemOs());
  EXPECT_EQ(count.files, 0u);
  EXPECT_EQ(count.error, "Dir not found");
}

}  // namespace
}  // namespace orv::show
