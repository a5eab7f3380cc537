/*
 * Checks three helper routines: a path check that accepts whatever it is given, a shutdown that
 * works only through the global application object, and a file search that prefers the exact
 * spelling over a match in another case.
 */
#include "app/routines.h"

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "test_support.h"
#include "../support/native_path.h"

namespace orv::app {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(IsValidPathUAC, AcceptsEveryFolder) {
  for (const char* path : {"", "C:\\Program Files\\ORV\\", "/root/", "/no/such/folder", "x"}) {
    EXPECT_EQ(IsValidPathUAC(path, "LANGUAGE"), "") << path;
  }
}

TEST(ShutDown, EndsThroughTheApplicationObjectOnlyWhenItExists) {
  ResetGlobals();
  EXPECT_FALSE(ShutDown());  // ignored without goapp
  testing::FakeOs os;
  goapp = std::make_unique<cusForgeryApp>(os);
  std::vector<int> exits;
  goapp->set_exit([&](int status) { exits.push_back(status); });
  EXPECT_TRUE(ShutDown());
  EXPECT_EQ(exits, (std::vector<int>{0}));
  // The global application object still uses the local os, so it must be released before this test
  // returns.
  ResetGlobals();
}

TEST(FindFileIgnoringCase, ExactSpellingFirstThenAnyCase) {
  TempDir dir;
  testing::FakeOs os;
  WriteFile(dir / "Strings.DBF", "");
  const std::string at = dir.folder();
  EXPECT_TRUE(orv::testing::NamesFile(at + FindFileIgnoringCase(at, "strings.dbf", os),
                                      at + "Strings.DBF"));
  EXPECT_EQ(FindFileIgnoringCase(dir.folder(), "Strings.DBF", os), "Strings.DBF");
  // The extension must match too; when nothing fits, the result is an empty string.
  EXPECT_EQ(FindFileIgnoringCase(dir.folder(), "strings.fpt", os), "");
#ifndef _WIN32  // both spellings can only be there on a case-sensitive system
  WriteFile(dir / "strings.dbf", "");
  // Strings.DBF also matches when case is ignored, so this shows that the exact spelling wins.
  EXPECT_EQ(FindFileIgnoringCase(dir.folder(), "strings.dbf", os), "strings.dbf");
#endif
}

}  // namespace
}  // namespace orv::app
