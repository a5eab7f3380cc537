/*
 * Turns the caller's arguments into one request for the open or save dialog and returns what the
 * presenter answers. The short getfileX collects the real folders and system and passes them to
 * the long one, which takes them as parameters and does the work. That one builds the filter text,
 * settles the start folder first because the proposed file name is built on it, shows the dialog
 * and then sets the current folder back.
 */
#include "ui/file_picker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include <QDir>
#include <QStandardPaths>

#include "app/globals.h"
#include "locale/lookup.h"
#include "ui/file_name_incrementer.h"
#include "ui/str2arr.h"

namespace orv::ui {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Both sides get a separator before comparing, so a folder matches with or without its trailing
// one. An empty `a` matches nothing.
bool SameFolder(const std::string& a, const std::string& b) {
  return !a.empty() && Lower(os::WithSeparator(a)) == Lower(os::WithSeparator(b));
}

std::vector<std::string> Texts(const std::string& text) {
  std::vector<Value> items;
  str2arr(&items, text);
  std::vector<std::string> out;
  for (const Value& v : items) out.push_back(v.as_text());
  return out;
}

// The stem of a file name: without its folder and its last extension.
std::string StemOf(const std::string& name) {
  const std::filesystem::path p(std::u8string(name.begin(), name.end()));
  const std::u8string stem = p.stem().u8string();
  return std::string(stem.begin(), stem.end());
}

}  // namespace

std::string FileFilterList(const std::string& extensions, const std::string& descriptions_in) {
  std::string descriptions = descriptions_in;
  std::erase(descriptions, ':');

  std::vector<std::string> exts, descs;
  if (extensions.find(',') != std::string::npos) {
    exts = Texts(extensions);
    descs = Texts(descriptions);
  } else {
    exts = {extensions};
    descs = {descriptions};
  }
  // Keeps descs[i] valid in the loop below: two extensions with one description give two empty
  // descriptions.
  if (descs.size() != exts.size()) descs.assign(exts.size(), std::string());

  std::string list = locale::I("All files (*.*)") + "|*.*";
  for (size_t i = 0; i < exts.size(); ++i) {
    const std::string ext = Lower(exts[i]);
    // With "PJC" and "Project" this appends "|Project(*.pjc)|*.pjc".
    list += "|" + descs[i] + "(*." + ext + ")|*." + ext;
  }
  return list;
}

std::string ChooseStartFolder(const std::string& requested, const FilePickerPlaces& places,
                              os::Os& os) {
  // The requested folder must exist. Under uac the program-files folder is refused here and again
  // for the current folder, which leaves the documents folder as the last resort.
  if (!requested.empty() && os.FolderExists(requested) &&
      !(places.uac && SameFolder(requested, places.program_files))) {
    return os::WithSeparator(requested);
  }
  const std::string current = os.CurrentFolder();
  if (!current.empty() && !(places.uac && SameFolder(current, places.program_files))) {
    return os::WithSeparator(current);
  }
  return os::WithSeparator(places.documents);
}

std::string getfileX(const GetFileArgs& args, const FilePickerPlaces& places, os::Os& os,
                     app::Presenter& presenter) {
  const std::string extensions = args.extensions.value_or("PJC");

  app::FileRequest request;
  request.save = args.save;
  request.title = args.title;
  request.filter = FileFilterList(extensions, args.descriptions);
  request.filter_index = 2;  // the first extension's entry, not all files
  request.start_folder = ChooseStartFolder(args.start_folder, places, os);

  if (!args.default_name.empty()) {
    // The proposal must not be a file that is there already. With several
    // extensions the first one names the file.
    const std::string first_ext = Lower(Texts(extensions + ",").front());
    // Folder and extension of the default name are dropped: "Show.dbf" with "PJC" proposes
    // "Show.pjc" in the start folder, and when that exists the dialog gets "Show1".
    const std::string proposal = request.start_folder + StemOf(args.default_name) + "." + first_ext;
    request.default_name = StemOf(NextFreeFileName(proposal));
  }

  std::string chosen = presenter.ChooseFile(request);
  // Runs after a cancel too; an empty home leaves the current folder alone.
  if (!places.home.empty()) os.SetCurrentFolder(places.home);
  return chosen;
}

}  // namespace orv::ui

namespace orv::ui {

std::string getfileX(const GetFileArgs& args) {
  // This program runs without user-account-control rules and has no
  // program-files folder of its own; the documents folder is the user's.
  FilePickerPlaces places;
  // uac stays false and program_files empty, so ChooseStartFolder excludes no folder here.
  places.home = app::gchomepath;
  places.documents = os::WithSeparator(
      QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
          .toStdString());
  return getfileX(args, places, os::SystemOs(), app::presenter());
}

}  // namespace orv::ui
