/*
 * Checks the sound decoder against itself: generated WAV sweeps, and a FLAC made from one, are
 * decoded once from the start, and that result is the reference for decoders opened at later
 * positions. The sweeps keep changing in pitch, so a wrong offset shows up as a difference in
 * sample values. A second test covers input that is not sound at all.
 */
#include "export/media_decoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <string>

#include "export/video_encoder.h"

namespace orv::video {
namespace {

// A 16-bit stereo WAV of two sweeping tones (no stretch of it looks like another).
std::string SweepWav(int rate, double seconds) {
  const int n = static_cast<int>(seconds * rate);
  std::string data;
  auto put16 = [&data](int v) {
    // Low byte first, as WAV stores it; masking keeps the two's complement bits, so -2 becomes FE
    // FF.
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    put16(static_cast<int>(std::lround(9000 * std::sin(2 * M_PI * (200 + 10 * t) * t))));
    put16(static_cast<int>(std::lround(6000 * std::sin(2 * M_PI * (300 + 5 * t) * t))));
  }
  auto u32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // Sizes follow from 4 bytes per stereo frame: 12 seconds at 48000 are 576000 frames, so 2304000
  // data bytes and 192000 bytes per second.
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(rate) +
         u32(rate * 4) + u16(4) + u16(16) + "data" + u32(data.size()) + data;
}

Samples ReadAll(SoundDecoder* d) {
  Samples s;
  // Read appends to s, and a short count ends the loop whether the sound ended or broke off, so
  // callers check error() afterwards.
  while (d->Read(4096, &s) == 4096) {
  }
  return s;
}

// Read from a position in the file, a sound is what the whole file read
// from its start has there: to the sample when nothing is resampled, within
// a fraction of a sample's time when it is; the end comes without an error.
TEST(SoundDecoder, ReadFromAPositionIsTheWholeSoundFromThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    int rate;
    bool flac;
    int tolerance;  // of 32768
  };
  const bool ffmpeg = !QStandardPaths::findExecutable("ffmpeg").isEmpty();
  for (const Case& c : {Case{"wav48", 48000, false, 0}, Case{"wav44", 44100, false, 600},
                        Case{"flac44", 44100, true, 600}}) {
    if (c.flac && !ffmpeg) continue;
    const QString wav = dir.path() + "/" + c.name + ".wav";
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string bytes = SweepWav(c.rate, 12);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closed before decoding, so that buffered bytes are on disk when the file is opened again by
    // name.
    f.close();
    QString file = wav;
    if (c.flac) {
      file = dir.path() + "/" + c.name + ".flac";
      QProcess p;
      p.start("ffmpeg", {"-v", "error", "-y", "-i", wav, "-c:a", "flac", file});
      ASSERT_TRUE(p.waitForFinished() && p.exitCode() == 0) << c.name;
    }
    SoundDecoder whole_decoder;
    std::string error;
    ASSERT_TRUE(whole_decoder.Open(file.toStdString(), 0, &error)) << c.name << ": " << error;
    const Samples whole = ReadAll(&whole_decoder);
    EXPECT_EQ(whole_decoder.error(), "") << c.name;
    // Counted at the output rate, so a 44100 Hz file must give the same length as a 48000 Hz one.
    EXPECT_NEAR(double(whole.size()) / kAudioChannels, 12.0 * kAudioRate, 2) << c.name;
    for (double at : {0.0, 0.5, 3.27, 10.0}) {
      SoundDecoder d;
      ASSERT_TRUE(d.Open(file.toStdString(), at, &error))
          << c.name << " at " << at << ": " << error;
      const Samples part = ReadAll(&d);
      EXPECT_EQ(d.error(), "") << c.name << " at " << at;
      // Rounded to a whole frame before multiplying by the channels, so the index falls on a
      // frame's first sample and channels are not compared crosswise.
      const size_t first = static_cast<size_t>(std::llround(at * kAudioRate)) * kAudioChannels;
      EXPECT_NEAR(double(part.size()), double(whole.size() - first), 2 * kAudioChannels)
          << c.name << " at " << at;
      int worst = 0;
      // Lengths may differ by two frames, so both ends bound the loop; an empty part would pass
      // here and is caught by the length check above.
      for (size_t i = 0; i < part.size() && first + i < whole.size(); ++i)
        worst = std::max(worst, std::abs(part[i] - whole[first + i]));
      EXPECT_LE(worst, c.tolerance) << c.name << " at " << at;
    }
    // Past its end a file has no sound to give.
    SoundDecoder past;
    EXPECT_FALSE(past.Open(file.toStdString(), 20, &error)) << c.name;
    EXPECT_EQ(error, "no sound") << c.name;
  }
}

TEST(SoundDecoder, AFileWithoutSoundIsAnErrorWithItsReason) {
  QTemporaryDir dir;
  const QString text = dir.path() + "/notes.wav";
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("these are not sounds\n");
  f.close();
  for (double at : {0.0, 2.0}) {
    SoundDecoder d;
    std::string error;
    EXPECT_FALSE(d.Open(text.toStdString(), at, &error));
    EXPECT_FALSE(error.empty());
    // "no sound" is the answer for a position past the end of a readable file; an unreadable one
    // must give another reason, whatever the position.
    EXPECT_NE(error, "no sound") << error;
    Samples s;
    EXPECT_EQ(d.Read(100, &s), 0);
  }
}

}  // namespace
}  // namespace orv::video
