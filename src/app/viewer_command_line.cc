/*
 * Turns the program's arguments into the home folder, the debug argument and the quick-response
 * flag. The constructor declares the option and the help texts; Parse lets the parser take the
 * options, then sorts the remaining words itself: an optional debug word, then one path. Paths are
 * joined and normalised as std::filesystem paths but handed to Os as UTF-8 strings, so PathOf and
 * TextOf stand at each crossing. AnswerInAWindow shows the error text the parser kept, so it
 * belongs after a Parse that failed.
 */
#include "app/viewer_command_line.h"

#include <filesystem>

#include "app/forgery_app.h"
#include "app/startup.h"

namespace orv::app {

namespace {

// `end` must be in lower case already, since only the bytes of `text` are folded: "A.SSV" matches
// ".ssv", but no text would match ".SSV".
bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// Paths are UTF-8 texts inside the program; a narrow std::filesystem text
// would be read in the ANSI code page on Windows.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

ViewerCommandLine::ViewerCommandLine()
    : parser_("orvshow", "[--quick] [DEBUG] [FOLDER | FILE.ssv]",
              "Plays the slideshows of a show set exported by the ORV genealogy application.") {
  // The parser writes the flag through this pointer during a later Parse, so arguments_ has to
  // stay at the same address.
  parser_.AddFlag("--quick",
                  "quick response for this run (as QuickResponse=Yes in \"orvShow.ini\"): "
                  "keys and Start answer without the fixed waits",
                  &arguments_.quick_response);
  parser_.AddParagraph(
      "Arguments:\n"
      "  DEBUG      write the start-up facts and errors to \"OrvSS.log\" in the\n"
      "             temporary-files folder (any text beginning with DEBUG, in any\n"
      "             case, turns it on)\n"
      "  FOLDER     the show set to open: a folder holding \"exp_shw.dbf\",\n"
      "             \"exp_sht.dbf\", SOURCE and \"slideshow.ssv\"\n"
      "  FILE.ssv   the show set whose marker file this is\n"
      "Without FOLDER or FILE.ssv the show set of the current folder is opened;\n"
      "in a folder that holds none, the panel offers Open and the recent sets,\n"
      "its settings in $XDG_CONFIG_HOME/orvshow/orvShow.ini.\n"
      "Settings are kept in \"orvShow.ini\" in the show set's folder; when that\n"
      "file may not be written there (a link, read-only, not a regular file), in\n"
      "$XDG_CONFIG_HOME/orvshow/ (else ~/.config/orvshow/), one file per set.\n");
  parser_.AddParagraph(
      "Keys in the show selection panel:\n"
      "  Ctrl+E     export the chosen show as a video file (MP4), with\n"
      "             orvshow-video; the file goes where the save dialog says\n"
      "             (the videos folder unless chosen otherwise)\n");
  parser_.AddParagraph(
      "Environment:\n"
      "  ORVSHOW_TRACE=FILE   append one JSON line per step and per key to FILE\n");
  // Two words at most, neither required. Two paths pass this count and are refused in Parse.
  parser_.SetArgumentCount(0, 2);
}

cli::Parser::Outcome ViewerCommandLine::Parse(const std::vector<std::string>& arguments,
                                              os::Os& os) {
  // Clears an earlier result in place; after parser_.Parse it would wipe the flag just set.
  arguments_ = ViewerArguments();
  rejected_file_ = false;
  const cli::Parser::Outcome outcome = parser_.Parse(arguments);
  if (outcome != cli::Parser::Outcome::kRun) return outcome;
  std::vector<std::string> rest = parser_.arguments();
  // The debug word counts only in first place and wins over a path: "debug-set" turns debug mode
  // on, while "./debug-set" names the folder.
  if (!rest.empty() && IsDebugArgument(rest.front())) {
    arguments_.debug = true;
    arguments_.debug_argument = rest.front();
    rest.erase(rest.begin());
  }
  if (rest.empty()) return outcome;
  if (rest.size() > 1) return parser_.Reject("unexpected argument '" + rest[1] + "'");

  const std::string& given = rest.front();
  std::filesystem::path path = PathOf(given);
  // An empty argument stays empty instead of becoming the current folder, and so ends in the
  // rejection below.
  if (!given.empty() && path.is_relative()) path = PathOf(os.CurrentFolder()) / path;
  // Works on the text alone: "../b" given in "/sets/a" becomes "/sets/b" without looking at the
  // disk.
  path = path.lexically_normal();
  if (!given.empty() && os.FolderExists(TextOf(path))) {
    arguments_.home_folder = TextOf(path);
    return outcome;
  }
  // Any existing file with this extension names its parent folder; whether that folder holds a set
  // is decided at start-up.
  if (!given.empty() && EndsWithIgnoringCase(given, kMarkerExtension) &&
      os.FileExists(TextOf(path))) {
    arguments_.home_folder = TextOf(path.parent_path());
    return outcome;
  }
  rejected_file_ = !given.empty() && os.FileExists(TextOf(path));
  return parser_.Reject("'" + given +
                        "' is neither a folder nor a show set's marker file (slideshow.ssv)");
}

int ViewerCommandLine::AnswerInAWindow(cli::Parser::Outcome outcome, Presenter& presenter) const {
  const int status = Answer(outcome);
  MessageRequest box;
  box.text = parser_.error();
  box.title = std::string(kCaption);
  box.type = mb::kOk | mb::kIconStop;
  presenter.Message(box);
  return status;
}

}  // namespace orv::app
