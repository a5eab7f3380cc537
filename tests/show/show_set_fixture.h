// Test scaffolding: a fresh temporary folder per test and small show sets
// written with the engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/os/os.h"
#include "show/show_set_writer.h"
#include "../support/temp_folder.h"

namespace orv::show::testing {

using TempFolder = orv::testing::TempFolder;

// Missing parent folders are created and an existing file is overwritten, which lets a test damage
// a finished table. Binary mode keeps the bytes as given, since text mode on Windows would change
// line ends.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Show 3 with frames numbered 10, 2 and 1 (in that record order), a deleted
// frame 5, and show 7 with one frame; media in SOURCE.
inline void WriteSmallSet(const std::string& folder, bool with_index = true) {
  // A failed ASSERT leaves this helper but not the test that called it.
  ShowSetWriter w;
  ShowSetWriter::Options options;
  options.write_index = with_index;
  ASSERT_TRUE(w.Create(folder, options).ok());
  // The stored path and the media file added below differ in folder and letter case, so a lookup
  // has to go by file name and ignore case.
  ASSERT_TRUE(w.AddShow({.idshow = 3,
                         .name = "Family",
                         .descript = "Our family",
                         .property = "AFileName=C:\\Music\\Theme.MP3\r\nAVolume=40",
                         .order = 1})
                  .ok());
  ASSERT_TRUE(w.AddShow({.idshow = 7, .name = "Travel", .order = 2}).ok());
  ASSERT_TRUE(w.AddFrame({.idshow = 3,
                          .frame = 10,
                          .xname = "ten",
                          .descript = "[BOLD:]Ten[:BOLD]",
                          .property = "IFileName=C:\\Photos\\Grandma.JPG\r\nDelayShow=4000"})
                  .ok());
  // Neither missing.jpg nor song.wav is added to the media folder, so this frame refers to files
  // that are not there.
  ASSERT_TRUE(w.AddFrame({.idshow = 3,
                          .frame = 2,
                          .xname = "two",
                          .property = "IFileName=missing.jpg\r\nAFileName=song.wav"})
                  .ok());
  ASSERT_TRUE(
      w.AddFrame(
           {.idshow = 7, .frame = 1, .xname = "other", .property = "IFileName=..\\..\\etc\\passwd"})
          .ok());
  ASSERT_TRUE(w.AddFrame({.idshow = 3,
                          .frame = 1,
                          .xname = "one",
                          .ole_object = std::string("\x01\x02", 2),
                          .property = "TFileName=story.rtf"})
                  .ok());
  // This is the fifth record of the frames table; being marked deleted, it must not show up in a
  // playing order.
  ASSERT_TRUE(w.AddFrame({.idshow = 3, .frame = 5, .xname = "gone", .deleted = true}).ok());
  ASSERT_TRUE(w.AddMediaFile("grandma.jpg", "jpeg").ok());
  ASSERT_TRUE(w.AddMediaFile("theme.mp3", "mp3").ok());
  ASSERT_TRUE(w.AddMediaFile("story.rtf", "{\\rtf1}").ok());
  ASSERT_TRUE(w.Finish().ok());
}

// A show set written by another program (python3-dbf, run by `python`), without
// ".cdx" files: show 4 with frames numbered 10, 2 and 1 in that record order,
// each the picture C:\x\B.JPG with DelayShow set to its number; a frame of show 5.
inline void WriteForeignSet(const std::string& python, const TempFolder& tmp) {
  WriteFile(tmp.path() / "SOURCE" / "b.jpg", "x");
  const std::string script = tmp.Sub("make.py");
  WriteFile(script,
            "import dbf, sys\n"
            "d = sys.argv[1]\n"
            "t = dbf.Table(d + '/exp_sht', 'idshow I; name C(15); descript M; property M; "
            "order I; tt C(1)', dbf_type='vfp')\n"
            "t.open(dbf.READ_WRITE)\n"
            "t.append((4, 'Py show', 'made elsewhere', 'AVolume=100', 1, ''))\n"
            "t.close()\n"
            "f = dbf.Table(d + '/exp_shw', 'idshow I; frame I; xname C(30); ifilename M; "
            "afilename M; vfilename M; tfilename M; image M; audio M; video M; text M; "
            "ole_object G; descript M; property M; tt C(1)', dbf_type='vfp')\n"
            "f.open(dbf.READ_WRITE)\n"
            "for n, name in ((10, 'ten'), (2, 'two'), (1, 'one')):\n"
            "    f.append({'idshow': 4, 'frame': n, 'xname': name,\n"
            "              'property': 'IFileName=C:\\\\x\\\\B.JPG\\r\\nDelayShow=%d' % n})\n"
            "f.append({'idshow': 5, 'frame': 0, 'xname': 'elsewhere'})\n"
            "f.close()\n");
  ASSERT_EQ(std::system((python + " " + script + " " + tmp.path().string()).c_str()), 0);
}

}  // namespace orv::show::testing
