/*
 * Checks how a file dialog request is put together and what happens after the answer. Two
 * table-driven tests call the filter and start folder functions directly, and the last one runs
 * getfileX as a whole against a pretend folder system and a scripted presenter that records each
 * request. The calls in that last test share the presenter and the current folder, so their order
 * matters.
 */
#include "ui/file_picker.h"

#include <fstream>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::FolderOs;
using testing::TempDir;

TEST(FileFilterList, EntriesFromExtensionsAndDescriptions) {
  // Descriptions count only when there are as many as extensions: two extensions with one
  // description give two entries without any text.
  struct {
    const char* extensions;
    const char* descriptions;
    const char* list;
  } cases[] = {
      {"dbf", "Language table", "All files (*.*)|*.*|Language table(*.dbf)|*.dbf"},
      {"PJC", "", "All files (*.*)|*.*|(*.pjc)|*.pjc"},
      {"dbf,txt", "Table", "All files (*.*)|*.*|(*.dbf)|*.dbf|(*.txt)|*.txt"},  // counts differ
      {"dbf,txt", "Table,Text", "All files (*.*)|*.*|Table(*.dbf)|*.dbf|Text(*.txt)|*.txt"},
      {"dbf, txt", "A,B",
       "All files (*.*)|*.*|A(*.dbf)|*.dbf|B(*. txt)|*. txt"},  // the blank stays
      {"ini", "Settings: file",
       "All files (*.*)|*.*|Settings file(*.ini)|*.ini"},  // colons removed
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileFilterList(c.extensions, c.descriptions), c.list) << c.extensions;
}

TEST(StartFolder, RequestedCurrentOrDocuments) {
  FolderOs os;
  os.folders = {"/data/shows/", "/opt/orv/"};
  os.current = "/home/user/";
  FilePickerPlaces places{false, "/opt/orv/", "/home/user/Documents/", "/opt/orv/"};
  struct {
    const char* name;
    bool uac;
    const char* requested;
    const char* current;
    const char* start;
  } cases[] = {
      {"existing folder", false, "/data/shows", "/home/user/", "/data/shows/"},
      {"missing folder: current", false, "/no/such", "/home/user/", "/home/user/"},
      {"no request: current", false, "", "/home/user/", "/home/user/"},
      {"program files without uac is fine", false, "/opt/orv/", "/home/user/", "/opt/orv/"},
      {"program files under uac: current", true, "/OPT/ORV", "/home/user/", "/home/user/"},
      {"current is program files under uac: documents", true, "/no/such", "/opt/orv/",
       "/home/user/Documents/"},
  };
  for (const auto& c : cases) {
    places.uac = c.uac;
    os.current = c.current;
    // Lists the upper-case spelling as an existing folder, so the row tests the program files rule
    // and not the fallback for a missing folder.
    if (std::string(c.requested) == "/OPT/ORV") os.folders.insert("/OPT/ORV/");
    EXPECT_EQ(ChooseStartFolder(c.requested, places, os), c.start) << c.name;
  }
}

TEST(GetFileX, AsksThePresenterAndComesHome) {
  TempDir dir;
  FolderOs os;
  os.folders = {dir.folder()};
  os.current = "/elsewhere/";
  const FilePickerPlaces places{false, "", "/docs/", "/home/orv/"};
  std::ofstream(dir / "family.dbf") << "x";

  app::ScriptedPresenter presenter;
  // Only one answer is scripted. The first call uses it up, so the second call gets none, which
  // counts as cancelling.
  presenter.file_answers = {dir / "chosen.dbf"};
  GetFileArgs args;
  args.extensions = "DBF";
  args.descriptions = "Language table";
  args.title = "Export";
  args.start_folder = dir.folder();
  // The requested DBF replaces .txt before the name is tested: family.txt becomes family.dbf,
  // which exists, so family1 is offered without an extension.
  args.default_name = "family.txt";
  args.save = true;
  EXPECT_EQ(getfileX(args, places, os, presenter), dir / "chosen.dbf");
  ASSERT_EQ(presenter.file_requests.size(), 1u);
  const app::FileRequest& r = presenter.file_requests[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, "Export");
  EXPECT_EQ(r.filter, "All files (*.*)|*.*|Language table(*.dbf)|*.dbf");
  // Entries count from 1 and "All files" is the first, so 2 preselects the requested type.
  EXPECT_EQ(r.filter_index, 2);
  EXPECT_EQ(r.start_folder, dir.folder());
  EXPECT_EQ(r.default_name, "family1");  // family.dbf is taken
  EXPECT_EQ(os.set_current_to, "/home/orv/");

  // No arguments at all: the PJC entry, the open dialog; cancelling gives "".
  EXPECT_EQ(getfileX({}, places, os, presenter), "");
  EXPECT_EQ(presenter.file_requests[1].filter, "All files (*.*)|*.*|(*.pjc)|*.pjc");
  EXPECT_FALSE(presenter.file_requests[1].save);
  EXPECT_EQ(presenter.file_requests[1].start_folder, "/home/orv/");  // the current folder, now home
  EXPECT_EQ(presenter.file_requests[1].default_name, "");
}

}  // namespace
}  // namespace orv::ui
