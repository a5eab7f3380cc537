// getfileX: the open and save file picker.
#pragma once

#include <optional>
#include <string>

#include "app/presenter.h"
#include "platform/os/os.h"

namespace orv::ui {

struct GetFileArgs {
  // Extensions separated by commas; "PJC" when not given at all.
  std::optional<std::string> extensions;
  std::string descriptions;  // one per extension, separated by commas
  std::string open_caption;  // accepted and ignored
  int button_type = 0;       // accepted and ignored
  std::string title;
  std::string start_folder;
  std::string default_name;
  bool save = false;
};

// Folders the picker's start-folder rule compares with. The viewer runs
// without user-account-control rules and has no program-files folder of its
// own; `documents` is the user's documents folder.
struct FilePickerPlaces {
  bool uac = false;           // the application runs under user account control
  std::string program_files;  // ends with a separator, or empty
  std::string documents;      // ends with a separator
  std::string home;           // the program's home folder, current again afterwards
};

// "All files (*.*)|*.*" (translated) followed by "<description>(*.<ext>)|*.<ext>"
// for each extension, in lower case. Colons are removed from the descriptions;
// when the counts of extensions and descriptions differ every description is empty.
std::string FileFilterList(const std::string& extensions, const std::string& descriptions);

// The folder the dialog opens in, ending with a separator.
std::string ChooseStartFolder(const std::string& requested, const FilePickerPlaces& places,
                              os::Os& os);

// Shows the dialog and returns the chosen full path, or an empty text when the
// user cancels. Afterwards the current folder is `places.home`.
std::string getfileX(const GetFileArgs& args, const FilePickerPlaces& places, os::Os& os,
                     app::Presenter& presenter);

// The program's picker: the application's folders, the real system, the installed presenter.
std::string getfileX(const GetFileArgs& args = {});

}  // namespace orv::ui
