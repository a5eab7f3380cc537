/*
 * Turns a program's arguments into an outcome and, when the job is not to run, into the text and
 * exit status that answer it. ProgramArguments gathers the words after the program's name; Parse
 * matches them against the declared options, writes flags and values straight through the callers'
 * pointers and keeps the plain arguments; Answer prints help, version or error. Options and
 * argument limits therefore have to be declared before Parse, and Reject can still replace the
 * error before Answer prints it.
 */
#include "platform/os/command_line.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/os/wide.h"
#endif

#ifndef ORV_VERSION
#error "ORV_VERSION must name the project version"
#endif

namespace orv::cli {

namespace {

constexpr size_t kHelpColumn = 24;  // where the options' descriptions start

// Keeps at least two spaces between an option and its description: 20 characters of `left` make 22
// with the margin and still fit before column 24, while 21 put the description on a line of its
// own.
void AppendOptionLine(const std::string& left, const std::string& help, std::string* out) {
  std::string line = "  " + left;
  if (line.size() + 2 > kHelpColumn) {
    out->append(line).append("\n");
    line.assign(kHelpColumn, ' ');
  } else {
    line.resize(kHelpColumn, ' ');
  }
  out->append(line).append(WrapText(help, kHelpColumn)).append("\n");
}

// Columns of UTF-8 text: its code points (continuation bytes take none).
size_t Columns(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Collects words one at a time and drops the original spacing, so runs of blanks and line breaks
// become one space or one break. Blank text gives an empty string.
std::string WrapText(std::string_view text, size_t indent, size_t width) {
  std::string out;
  size_t column = indent;
  bool line_empty = true;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    const size_t columns = Columns(word);
    // The 1 is the space before the word: at column 73 with width 79 a 5-column word still fits, a
    // 6-column word moves down. Testing line_empty first keeps an overlong word from leaving an
    // empty line above it.
    if (!line_empty && column + 1 + columns > width) {
      out.append("\n").append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out.push_back(' ');
      ++column;
    }
    out.append(word);
    column += columns;
    line_empty = false;
    at = end;
  }
  return out;
}

const char* Version() { return ORV_VERSION; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef _WIN32
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    // Only when it splits as argv was split; otherwise argv is all there is.
    const bool split_alike = count == argc;
    if (split_alike) {
      for (int i = 1; i < count; ++i)
        arguments.push_back(os::Narrow(wide[i], std::wcslen(wide[i])));
    }
    // The array and its strings are one allocation, so it is freed only after the loop has
    // converted them, and on both paths. A failed or differing split falls through to argv.
    LocalFree(wide);
    if (split_alike) return arguments;
  }
#endif
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string ExitStatusHelp() {
  return "Exit status:\n"
         "  0  the job was done\n"
         "  1  the job failed\n"
         "  2  wrong command line or unusable input\n";
}

Parser::Parser(std::string program, std::string synopsis, std::string summary)
    : program_(std::move(program)), synopsis_(std::move(synopsis)), summary_(std::move(summary)) {}

// A non-null `flag` is how Parse tells a flag from an option with a value, so `set` must not be
// null. The pointer is kept and has to stay valid until parsing is over.
void Parser::AddFlag(std::string name, std::string help, bool* set) {
  options_.push_back({std::move(name), "", std::move(help), set, nullptr});
}

void Parser::AddValue(std::string name, std::string value_name, std::string help,
                      std::string* value) {
  options_.push_back({std::move(name), std::move(value_name), std::move(help), nullptr, value});
}

void Parser::AddParagraph(std::string text) { paragraphs_.push_back(std::move(text)); }

void Parser::SetArgumentCount(size_t min, size_t max) {
  min_arguments_ = min;
  max_arguments_ = max;
}

// Matches the whole name, dashes included, without abbreviations; of two options with one name the
// first declared wins. The pointer goes into options_, so adding an option may invalidate it.
const Parser::Option* Parser::Find(std::string_view name) const {
  auto it = std::find_if(options_.begin(), options_.end(),
                         [&](const Option& o) { return o.name == name; });
  return it == options_.end() ? nullptr : &*it;
}

Parser::Outcome Parser::Parse(int argc, char** argv) { return Parse(ProgramArguments(argc, argv)); }

// Clears the parser's own results, so it can be called again, but not the callers' variables:
// those hold their defaults until an option is met, and keep what was stored before an error.
Parser::Outcome Parser::Parse(const std::vector<std::string>& arguments) {
  arguments_.clear();
  error_.clear();
  help_ = version_ = false;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // The size test lets "" and "-" through as plain arguments. After "--" even words with a
    // leading dash land here.
    if (options_ended || a.size() < 2 || a[0] != '-') {
      arguments_.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      help_ = true;
      continue;
    }
    if (a == "--version" || a == "-v") {
      version_ = true;
      continue;
    }
    // Only the first '=' splits, so "--order=a=b" gives the value "a=b" and "--order=" an empty
    // one. Without '=', substr up to npos takes the whole word. A value given as a separate word
    // is taken whatever it looks like, even with a leading dash.
    const size_t equals = a.find('=');
    const std::string name = a.substr(0, equals);
    const Option* option = Find(name);
    // The scan stops at the first error, so error_ describes the leftmost one.
    if (option == nullptr) {
      error_ = "unknown option " + name;
      break;
    }
    if (option->flag != nullptr) {
      if (equals != std::string::npos) {
        error_ = name + " takes no value";
        break;
      }
      *option->flag = true;
    } else if (equals != std::string::npos) {
      *option->value = a.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      *option->value = arguments[++i];
    } else {
      error_ = name + " needs a value (" + option->value_name + ")";
      break;
    }
  }
  // --help and --version answer even a command line that is wrong otherwise.
  if (help_) return Outcome::kHelp;
  if (version_) return Outcome::kVersion;
  if (!error_.empty()) return Outcome::kError;
  if (arguments_.size() < min_arguments_) {
    error_ = "missing argument";
    return Outcome::kError;
  }
  // The element at max_arguments_ is the first one too many: with a maximum of 1 and two
  // arguments, the second is named.
  if (arguments_.size() > max_arguments_) {
    error_ = "unexpected argument '" + arguments_[max_arguments_] + "'";
    return Outcome::kError;
  }
  return Outcome::kRun;
}

Parser::Outcome Parser::Reject(std::string error) {
  error_ = std::move(error);
  return Outcome::kError;
}

std::string Parser::HelpText() const {
  std::string out =
      "Usage: " + program_ + " " + synopsis_ + "\n" + WrapText(summary_, 0) + "\n\nOptions:\n";
  // Options appear in the order they were declared. The two built-in ones are added by hand
  // because Parse handles them itself and they are not in options_.
  for (const Option& o : options_)
    AppendOptionLine(o.value_name.empty() ? o.name : o.name + " " + o.value_name, o.help, &out);
  AppendOptionLine("-h, --help", "print this help and exit", &out);
  AppendOptionLine("-v, --version", "print the version and exit", &out);
  for (const std::string& p : paragraphs_) out.append("\n").append(p);
  out.append("\n").append(ExitStatusHelp());
  return out;
}

std::string Parser::VersionText() const { return program_ + " " + Version() + "\n"; }

int Parser::Answer(Outcome outcome, std::FILE* out, std::FILE* err) const {
  switch (outcome) {
    case Outcome::kHelp:
      std::fputs(HelpText().c_str(), out);
      break;
    case Outcome::kVersion:
      std::fputs(VersionText().c_str(), out);
      break;
    case Outcome::kError:
      std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", program_.c_str(),
                   error_.c_str(), program_.c_str());
      return kExitUsage;
    case Outcome::kRun:
      break;
  }
  // Flushing here brings out a write error that buffering hid, such as a full disk, so help that
  // could not be written gives status 1.
  return std::fflush(out) == 0 ? kExitDone : kExitFailed;
}

}  // namespace orv::cli
