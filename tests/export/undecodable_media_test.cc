// Files the export's decoders refuse are reported at once with a reason: a
// show with many such frames must not stall the export for the decoders'
// whole wait on each.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/media_decoder.h"

namespace orv::video {
namespace {

struct Refused {
  const char* name;
  std::string bytes;
  bool sound_refused;  // false: the file holds sound that decodes
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Refused> RefusedFiles() {
  std::string wav_without_format("RIFF\x24\0\0\0WAVEdata\0\x10\0\0", 20);
  wav_without_format += std::string(4096, '\x11');
  return {
      {"text.avi", "This is not a sound or a video, only text with a media name.\n", true},
      {"zeros.wav", std::string(8192, '\0'), true},
      {"no_format.wav", wav_without_format, true},
      // A WMV cut short after its first packets, some of them damaged (found
      // by fuzzing): its picture stream never starts, and says nothing.
      {"cut_short.wmv", Slurp(ORV_EXPORT_TEST_DATA "/cut_short.wmv"), false},
      // An AVI whose picture stream starts but gives no picture (found by
      // fuzzing).
      {"no_first_picture.avi", Slurp(ORV_EXPORT_TEST_DATA "/no_first_picture.avi"), false},
  };
}

// Well under the decoders' own bound of ten seconds a wait.
constexpr auto kPrompt = std::chrono::seconds(3);

class UndecodableMediaTest : public ::testing::Test {
 protected:
  std::string Write(const Refused& file) {
    const std::string path = dir_.filePath(file.name).toStdString();
    std::ofstream(path, std::ios::binary) << file.bytes;
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(UndecodableMediaTest, SoundIsRefusedPromptlyWithAReason) {
  for (const Refused& file : RefusedFiles()) {
    if (!file.sound_refused) continue;
    SCOPED_TRACE(file.name);
    const std::string path = Write(file);
    SoundDecoder sound;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sound.Open(path, 0, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(UndecodableMediaTest, FilmIsRefusedPromptlyWithAReason) {
  for (const Refused& file : RefusedFiles()) {
    SCOPED_TRACE(file.name);
    const std::string path = Write(file);
    FilmDecoder film;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(film.Open(path, 0, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(film.FrameAt(1).isNull());
  }
}

}  // namespace
}  // namespace orv::video
