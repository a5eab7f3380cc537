// A small command-line parser for the programs that use only the standard
// library (xbdump, mksample) and for the viewer, which answers --help and
// --version before any window system is touched. Options are declared in a
// table; --help and --version come with every parser. The texts follow the
// GNU layout, so help2man turns them into manual pages.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

// The exit statuses every program of the project uses.
inline constexpr int kExitDone = 0;    // the job was done
inline constexpr int kExitFailed = 1;  // the job was started and failed
inline constexpr int kExitUsage = 2;   // a wrong command line or unusable input

// The width of help texts: no line is longer, so that a terminal of 80
// columns and help2man's pages show them as written.
inline constexpr size_t kHelpWidth = 79;

// `text` (UTF-8, one paragraph: its line breaks count as spaces) in lines of
// at most `width` columns, broken between words; the first line is taken
// to begin at column `indent` and every further line is indented by that
// much. A word longer than a line stays whole. No final newline.
std::string WrapText(std::string_view text, size_t indent, size_t width = kHelpWidth);

// The project's version, as the build names it ("1.0").
const char* Version();

// The paragraph on exit statuses that every help text ends with.
std::string ExitStatusHelp();

// The arguments after the program's name, in UTF-8. On Windows they are
// taken from the wide command line: argv is in the ANSI code page, which
// cannot hold every name a folder or a show set may have.
std::vector<std::string> ProgramArguments(int argc, char** argv);

class Parser {
 public:
  enum class Outcome {
    kRun,      // go on with the job
    kHelp,     // --help was asked
    kVersion,  // --version was asked
    kError,    // a wrong command line; error() says what
  };

  // `synopsis` follows the program's name in the usage line
  // ("[OPTION]... FILE.dbf"); `summary` is the description, wrapped at
  // kHelpWidth. An option's help is one phrase without line breaks: the
  // help text wraps it, its further lines at the descriptions' column.
  Parser(std::string program, std::string synopsis, std::string summary);

  // An option without a value ("--tags"): `*set` becomes true when given.
  void AddFlag(std::string name, std::string help, bool* set);
  // An option with a value ("--order TAG" or "--order=TAG"); the last one given counts.
  void AddValue(std::string name, std::string value_name, std::string help, std::string* value);
  // Further paragraphs of the help text, after the options (arguments,
  // examples); each ends in a newline.
  void AddParagraph(std::string text);
  // How many plain arguments the program takes.
  void SetArgumentCount(size_t min, size_t max);

  // Parses the arguments after the program's name. A lone "-" is a plain
  // argument; "--" ends the options.
  Outcome Parse(const std::vector<std::string>& arguments);
  // The same for main's arguments, read by ProgramArguments.
  Outcome Parse(int argc, char** argv);

  // For checks after Parse: records `error` and returns kError, so that
  // Answer reports it as a wrong command line.
  Outcome Reject(std::string error);

  const std::vector<std::string>& arguments() const { return arguments_; }
  const std::string& error() const { return error_; }

  std::string HelpText() const;
  std::string VersionText() const;  // "xbdump 1.0"

  // For an outcome other than kRun: prints the help or the version on
  // `out`, or the error and a pointer to --help on `err`, and returns the
  // exit status (0, or 2 for an error).
  int Answer(Outcome outcome, std::FILE* out = stdout, std::FILE* err = stderr) const;

 private:
  struct Option {
    std::string name;
    std::string value_name;  // empty for a flag
    std::string help;
    bool* flag = nullptr;
    std::string* value = nullptr;
  };
  const Option* Find(std::string_view name) const;

  std::string program_, synopsis_, summary_;
  std::vector<Option> options_;
  std::vector<std::string> paragraphs_;
  size_t min_arguments_ = 0, max_arguments_ = static_cast<size_t>(-1);
  bool help_ = false, version_ = false;
  std::vector<std::string> arguments_;
  std::string error_;
};

}  // namespace orv::cli
