// The viewer's command line: orvshow [--quick] [DEBUG] [FOLDER | FILE.ssv].
//
// The first argument turns on debug mode when it begins with DEBUG (any
// case, blanks around it allowed). A folder, or a show set's marker file
// "slideshow.ssv", makes that show set the home folder, as if the viewer had
// been started there. --help and --version answer without a window; a file
// that is no show set is refused, in a box as well (error_needs_a_window). Options
// are declared in the constructor's table; each sets a member of
// ViewerArguments.
#pragma once

#include <string>
#include <vector>

#include "app/presenter.h"
#include "platform/os/command_line.h"
#include "platform/os/os.h"

namespace orv::app {

inline constexpr const char* kMarkerExtension = ".ssv";

struct ViewerArguments {
  bool debug = false;
  // The home folder the arguments name, absolute; empty: the current folder.
  std::string home_folder;
  // The debug argument as given, for start-up; empty without one.
  std::string debug_argument;
  // --quick: quick response for this run, whatever the settings file says.
  bool quick_response = false;
};

class ViewerCommandLine {
 public:
  ViewerCommandLine();

  // Parses the arguments after the program's name; folders are looked up
  // through `os` and relative names resolved against its current folder.
  cli::Parser::Outcome Parse(const std::vector<std::string>& arguments, os::Os& os);

  const ViewerArguments& arguments() const { return arguments_; }
  // Prints the help, the version or the error; returns the exit status.
  int Answer(cli::Parser::Outcome outcome) const { return parser_.Answer(outcome); }
  std::string HelpText() const { return parser_.HelpText(); }
  const std::string& error() const { return parser_.error(); }
  // The error concerns a file that exists but is no show set: the desktop's
  // "Open With" hands such files over, and nobody reads its standard error.
  bool error_needs_a_window() const { return rejected_file_; }
  // Prints the error (Answer) and shows it in a box through `presenter`;
  // returns the exit status.
  int AnswerInAWindow(cli::Parser::Outcome outcome, Presenter& presenter) const;

 private:
  cli::Parser parser_;
  ViewerArguments arguments_;
  bool rejected_file_ = false;
};

}  // namespace orv::app
