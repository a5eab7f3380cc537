#include "show/inspect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "show/show_set.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;
using testing::WriteSmallSet;

// A path as the report spells it in a JSON string (Windows paths have backslashes).
std::string InJson(const std::string& path) {
  std::string out;
  for (char c : path) {
    // Only the backslash is escaped, so a path holding a quote or a control character would not
    // match the report's spelling.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A miss is recorded without stopping the test, and npos comes back; a later find that starts at
// npos finds nothing either.
size_t At(const std::string& json, const std::string& part) {
  const size_t pos = json.find(part);
  EXPECT_NE(pos, std::string::npos) << part;
  return pos;
}

TEST(InspectShowSet, FramesInPlayingOrderWithResolvedMedia) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  table::Session session;
  std::string json, error;
  ASSERT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), 3, &json, &error), kInspectUsable)
      << error;
  const std::string media = InJson(tmp.str() + "SOURCE" + os::kSeparator);
  // Show 3 only; frames 1, 2, 10 in that order.
  EXPECT_EQ(json.find("\"idshow\":7"), std::string::npos);
  // Offsets in the text stand for playing order. Frame 10 must come after 2, which an order by
  // digits as text would get wrong.
  const size_t one = At(json, "\"frame\":1,\"xname\":\"one\"");
  const size_t two = At(json, "\"frame\":2,\"xname\":\"two\"");
  const size_t ten = At(json, "\"frame\":10,\"xname\":\"ten\"");
  EXPECT_LT(one, two);
  EXPECT_LT(two, ten);
  EXPECT_EQ(json.find("\"xname\":\"gone\""), std::string::npos);
  EXPECT_NE(json.find("\"position\":1,\"recno\":4"), std::string::npos);
  // The full Windows path finds SOURCE/grandma.jpg; missing.jpg is marked,
  // with the reason.
  At(json, "{\"kind\":\"image\",\"stored\":\"C:\\\\Photos\\\\Grandma.JPG\",\"path\":\"" + media +
               "grandma.jpg\",\"exists\":true}");
  // A missing file still gets the path where it was looked for.
  At(json, "{\"kind\":\"image\",\"stored\":\"missing.jpg\",\"path\":\"" + media +
               "missing.jpg\",\"exists\":false,\"missing_reason\":\"missing.jpg is not in the "
               "media folder " +
               media + "\"}");
  // The pattern stops at the comma because a reason follows "exists":false; its wording is not
  // checked here.
  At(json, "\"stored\":\"song.wav\",\"path\":\"" + media + "song.wav\",\"exists\":false,");
  // Agrees with the two media above that have "exists":false, missing.jpg and song.wav.
  At(json, "\"missing\":2}");
  // The background sound by its bare name, and the cleaned description.
  At(json, "\"bgrsound_path\":\"" + media + "theme.mp3\",\"bgrsound_exists\":true");
  At(json, "\"bgrsound_volume\":-1500");
  At(json, "\"description\":\"Ten\"");
  At(json, "\"rcattribute\":\"TO\"");
}

TEST(InspectShowSet, ClimbingNameStaysInMediaFolder) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  table::Session session;
  std::string json, error;
  ASSERT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), 7, &json, &error), kInspectUsable);
  const std::string media = InJson(tmp.str() + "SOURCE" + os::kSeparator);
  At(json, "\"path\":\"" + media + "passwd\",\"exists\":false");
}

TEST(InspectShowSet, FailingCheckAndUnknownShow) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::filesystem::remove_all(tmp.path() / "SOURCE");
  table::Session session;
  std::string json, error;
  // With std::nullopt no single show is asked for.
  EXPECT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), std::nullopt, &json, &error),
            kInspectFailsCheck);
  At(json, "\"check\":{\"code\":2,\"text\":\"SOURCES directory not found\"}");
  // The tables still open, so the shows are listed.
  At(json, "\"name\":\"Family\"");

  TempFolder good;
  WriteSmallSet(good.str());
  // The set is complete this time, so the status comes from the unknown number alone.
  EXPECT_EQ(InspectShowSet(session, os::SystemOs(), good.str(), 42, &json, &error), kInspectUsage);
  EXPECT_EQ(error, "no show with idshow 42");
}

// A show or frame whose memo lies past the end of its memo file (cut short
// by a copy or by another program) plays as empty; the report names it and
// the set fails the check instead of passing as usable.
TEST(InspectShowSet, ARecordThatCannotBeReadFailsTheCheck) {
  for (const char* memo_file : {"exp_shw.fpt", "exp_sht.fpt"}) {
    SCOPED_TRACE(memo_file);
    TempFolder tmp;
    WriteSmallSet(tmp.str());
    const std::filesystem::path memo = tmp.path() / memo_file;
    ASSERT_TRUE(std::filesystem::exists(memo));
    std::filesystem::resize_file(memo, 512);  // the header only
    table::Session session;
    std::string json, error;
    EXPECT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), 3, &json, &error),
              kInspectFailsCheck);
    EXPECT_EQ(error, "a table of the show set cannot be read");
    const size_t why = At(json, "\"error\":\"");
    EXPECT_NE(json.find(memo_file, why), std::string::npos) << json;
  }
}

#ifdef ORVSHOW_INSPECT
int RunInspect(const std::string& args, std::string* out) {
  // Standard error is dropped unless `args` sends it elsewhere.
  const std::string command = std::string(ORVSHOW_INSPECT) + " 2>/dev/null " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[4096];
  out->clear();
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InspectTool, ExitStatusAndValidJson) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::string out;
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "'", &out), 0);
  const std::string python = ORV_SYSTEM_PYTHON;
  if (!python.empty()) {
    const std::string file = tmp.Sub("report.json");
    testing::WriteFile(file, out);
    const std::string check = python +
                              " -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                              "f=[x['frame'] for x in d['shows'][0]['frames']]; "
                              "sys.exit(0 if f==[1,2,10] else 1)\" '" +
                              file + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << out;
  }
  EXPECT_EQ(RunInspect("'" + tmp.Sub("nothere") + "'", &out), 1);
  EXPECT_NE(out.find("\"code\":1"), std::string::npos);
  EXPECT_EQ(RunInspect("", &out), 2);
  EXPECT_EQ(RunInspect("a b", &out), 2);
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "' --show", &out), 2);
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "' --show x", &out), 2);
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "' --bogus", &out), 2);
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "' --probe", &out), 0);  // an option now
  EXPECT_EQ(RunInspect("'" + tmp.path().string() + "' --show 7", &out), 0);
}

// The summary on standard error counts each missing file once over the
// shows reported; --strict turns missing media into status 1.
TEST(InspectTool, SummaryLineAndStrictStatus) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  const std::string err_file = tmp.Sub("stderr.txt");
  auto run = [&](const std::string& args, std::string* err) {
    std::string out;
    const int status = RunInspect(args + " 2>'" + err_file + "'", &out);
    std::ifstream in(err_file, std::ios::binary);
    err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status;
  };
  const std::string set = "'" + tmp.path().string() + "'";
  std::string err;
  // Show 3 misses missing.jpg and song.wav, show 7 its climbing name; the
  // music theme.mp3, grandma.jpg and story.rtf are there.
  EXPECT_EQ(run(set, &err), 0);
  EXPECT_EQ(err, "orvshow-inspect: 3 of 6 media files are missing\n");
  EXPECT_EQ(run(set + " --strict", &err), 1);
  EXPECT_EQ(err, "orvshow-inspect: 3 of 6 media files are missing\n");
  EXPECT_EQ(run(set + " --show 7 --strict", &err), 1);
  EXPECT_EQ(err, "orvshow-inspect: 1 of 1 media file is missing\n");

  // Complete once the files are there (the climbing name stays missing).
  testing::WriteFile(tmp.path() / "SOURCE" / "missing.jpg", "jpeg");
  testing::WriteFile(tmp.path() / "SOURCE" / "song.wav", "wav");
  EXPECT_EQ(run(set + " --show 3 --strict", &err), 0);
  EXPECT_EQ(err, "orvshow-inspect: no media file is missing (5 files)\n");
  // A set that does not open has no summary, and --strict changes nothing.
  EXPECT_EQ(run("'" + tmp.Sub("nothere") + "' --strict", &err), 1);
  EXPECT_EQ(err.find("missing"), std::string::npos) << err;
  EXPECT_EQ(run(set + " --show 42 --strict", &err), 2);
}
#endif

}  // namespace
}  // namespace orv::show
