// The shared command-line parser and the viewer's argument forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/viewer_command_line.h"
#include "platform/os/command_line.h"
#include "test_support.h"

namespace orv::app {
namespace {

using cli::Parser;
using Outcome = cli::Parser::Outcome;
using testing::TempDir;

// The variables the parser writes its results into; a fresh one holds the values expected when an
// option is not given.
struct ToolOptions {
  bool tags = false;
  std::string order;
};

// The parser gets the addresses of the fields, so `o` has to stay alive until the last Parse.
// Exactly one argument is accepted: none and two are both errors in the table below.
void Declare(Parser& parser, ToolOptions* o) {
  parser.AddFlag("--tags", "print the tags", &o->tags);
  parser.AddValue("--order", "TAG", "order by TAG", &o->order);
  parser.SetArgumentCount(1, 1);
}

TEST(CommandLineParser, OptionsValuesArgumentsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    Outcome outcome;
    bool tags;
    std::string order;
    std::vector<std::string> rest;
    std::string error;  // a part of the error text
  };
  // "--order=" gives an empty value and is accepted, while "--order" as the last word has no value
  // at all and is an error. After "--" the words are arguments even when they look like options.
  const Case cases[] = {
      {{"t.dbf"}, Outcome::kRun, false, "", {"t.dbf"}, ""},
      {{"--tags", "t.dbf"}, Outcome::kRun, true, "", {"t.dbf"}, ""},
      {{"t.dbf", "--order", "NAME"}, Outcome::kRun, false, "NAME", {"t.dbf"}, ""},
      {{"--order=NAME", "t.dbf"}, Outcome::kRun, false, "NAME", {"t.dbf"}, ""},
      {{"--order=", "t.dbf"}, Outcome::kRun, false, "", {"t.dbf"}, ""},
      {{"-"}, Outcome::kRun, false, "", {"-"}, ""},                  // standard input's name
      {{"--", "--tags"}, Outcome::kRun, false, "", {"--tags"}, ""},  // a file called --tags
      {{"--help"}, Outcome::kHelp, false, "", {}, ""},
      {{"-h", "--bogus"}, Outcome::kHelp, false, "", {}, ""},  // help wins over errors
      {{"--version"}, Outcome::kVersion, false, "", {}, ""},
      {{"-v"}, Outcome::kVersion, false, "", {}, ""},
      {{}, Outcome::kError, false, "", {}, "missing argument"},
      {{"a.dbf", "b.dbf"}, Outcome::kError, false, "", {"a.dbf", "b.dbf"}, "'b.dbf'"},
      {{"--bogus", "t.dbf"}, Outcome::kError, false, "", {}, "unknown option --bogus"},
      {{"t.dbf", "--order"}, Outcome::kError, false, "", {"t.dbf"}, "--order needs a value (TAG)"},
      {{"--tags=yes", "t.dbf"}, Outcome::kError, false, "", {}, "--tags takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Each row gets a new parser and new options, since a flag set by one row would otherwise
    // still be set in the next.
    Parser parser("tool", "FILE", "Does it.");
    ToolOptions o;
    Declare(parser, &o);
    EXPECT_EQ(parser.Parse(c.args), c.outcome);
    // After help, version or an error the options and arguments are not compared; such rows check
    // the outcome and, where one is given, a part of the error text.
    if (c.outcome == Outcome::kRun) {
      EXPECT_EQ(o.tags, c.tags);
      EXPECT_EQ(o.order, c.order);
      EXPECT_EQ(parser.arguments(), c.rest);
    }
    if (!c.error.empty()) {
      EXPECT_NE(parser.error().find(c.error), std::string::npos) << parser.error();
    }
  }
}

// Answer turns an outcome into text on one of the two streams and an exit status. One parser
// serves three Parse calls in a row, so the outcome of an earlier call must not show in a later
// one.
TEST(CommandLineParser, AnswersHelpVersionAndErrorsWithTheirStatuses) {
  Parser parser("tool", "[--tags] FILE", "Does it.");
  ToolOptions o;
  Declare(parser, &o);
  parser.AddParagraph("Notes:\n  more\n");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  // The first rewind goes back to the start of what was written, and is also what C requires
  // between writing and reading a stream. The second puts the position at the start again, so the
  // next message written to `err` begins there. `c` is an int so that EOF differs from every byte.
  auto read = [](std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::rewind(f);
    return text;
  };

  EXPECT_EQ(parser.Answer(parser.Parse({"--help"}), out, err), cli::kExitDone);
  const std::string help = read(out);
  // rfind with position 0 finds the text only at the very start, so this checks how the help
  // begins.
  EXPECT_EQ(help.rfind("Usage: tool [--tags] FILE\nDoes it.\n", 0), 0u) << help;
  for (const char* part : {"  --order TAG", "order by TAG", "  -h, --help", "  -v, --version",
                           "Notes:\n  more\n", "Exit status:\n  0 "})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_TRUE(read(err).empty());

  // Rewinding does not shorten a file: a short version line written over the help text in `out`
  // would be followed by the rest of that text. Hence a new file for each answer.
  std::FILE* out2 = std::tmpfile();
  EXPECT_EQ(parser.Answer(parser.Parse({"--version"}), out2, err), cli::kExitDone);
  EXPECT_EQ(read(out2), std::string("tool ") + cli::Version() + "\n");

  std::FILE* out3 = std::tmpfile();
  // A usage error goes to `err` alone. That file is still empty here, as checked after the help,
  // so the whole text can be compared.
  EXPECT_EQ(parser.Answer(parser.Parse({"--bogus"}), out3, err), cli::kExitUsage);
  EXPECT_TRUE(read(out3).empty());
  EXPECT_EQ(read(err), "tool: unknown option --bogus\nTry 'tool --help' for more information.\n");
  for (std::FILE* f : {out, out2, out3, err}) std::fclose(f);
}

// Help texts are wrapped between words at the width, further lines at the
// indent; a word longer than the line stays whole; UTF-8 letters take one
// column each.
TEST(CommandLineParser, WrapsTextBetweenWordsAtItsIndent) {
  struct Case {
    const char* text;
    size_t indent, width;
    const char* wrapped;
  };
  // The accented sample has 9 columns but 11 bytes: it stays on one line at width 9 and breaks at
  // 8, which a count of bytes would get wrong. Runs of blanks and line breaks in the text become
  // one blank, and those at its ends are dropped.
  const Case cases[] = {
      {"one two three", 0, 79, "one two three"},
      {"one two three", 0, 7, "one two\nthree"},
      {"one two three", 4, 11, "one two\n    three"},
      {"  spaces\n and  breaks\n", 0, 79, "spaces and breaks"},
      {"a verylongwordindeed b", 2, 8, "a\n  verylongwordindeed\n  b"},
      {"\xc3\xa9t\xc3\xa9 hiver", 0, 9, "\xc3\xa9t\xc3\xa9 hiver"},
      {"\xc3\xa9t\xc3\xa9 hiver", 0, 8, "\xc3\xa9t\xc3\xa9\nhiver"},
      {"", 3, 79, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli::WrapText(c.text, c.indent, c.width), c.wrapped) << c.text << " / " << c.width;

  // An option's long help: further lines at the descriptions' column, none
  // over the help width.
  Parser parser("tool", "FILE", "Does it.");
  bool flag = false;
  parser.AddFlag("--long",
                 "a description long enough to need more than one line of the help text, "
                 "as some options of the programs have",
                 &flag);
  const std::string help = parser.HelpText();
  // The descriptions start after 24 columns and the first line holds 55 letters and blanks, 79 in
  // all; "the" would go past that, so it opens the next line.
  EXPECT_NE(help.find("  --long                a description long enough to need more than one "
                      "line of\n                        the help text, as some options of the "
                      "programs have\n"),
            std::string::npos)
      << help;
}

// Checks which argument forms give a run, and with which home folder, debug state and quick
// response. The files are real ones in a temporary folder, because the result depends on what
// exists there.
TEST(ViewerCommandLine, ArgumentForms) {
  TempDir where;
  const std::filesystem::path set = where.path() / "My Set";
  std::filesystem::create_directories(set / "SOURCE");
  testing::WriteFile((set / "slideshow.ssv").string(), "slideshow");
  testing::WriteFile((set / "Other.SSV").string(), "slideshow");
  testing::WriteFile((set / "notes.txt").string(), "x");
  testing::FakeOs os;
  const std::string cwd = os.CurrentFolder();
  // The rows that begin with "My Set" or "./" are relative, so the current folder has to be the
  // parent of the set before the loop runs.
  ASSERT_TRUE(os.SetCurrentFolder(where.path().string()));
  const std::string s = set.string();
  const std::string home = std::filesystem::path(s).lexically_normal().string();

  struct Case {
    std::vector<std::string> args;
    Outcome outcome;
    bool debug;
    std::string home;  // expected home folder; empty: the current one
    bool quick = false;
  };
  // The debug argument is known by how it begins, in any case and with blanks around it: "DEBUGX"
  // counts, "XDEBUG" does not. A trailing separator on a folder is kept in the home folder, while
  // "." and ".." are resolved.
  const Case cases[] = {
      {{}, Outcome::kRun, false, ""},
      {{"DEBUG"}, Outcome::kRun, true, ""},
      {{"  debug  "}, Outcome::kRun, true, ""},
      {{"DEBUGX"}, Outcome::kRun, true, ""},
      {{s}, Outcome::kRun, false, home},
      {{s + "/"}, Outcome::kRun, false, home + os::kSeparator},  // the system's own separator
      {{"My Set"}, Outcome::kRun, false, home},                  // relative to the current folder
      {{"./My Set/../My Set"}, Outcome::kRun, false, home},
      {{s + "/slideshow.ssv"}, Outcome::kRun, false, home},
      {{"My Set/Other.SSV"}, Outcome::kRun, false, home},  // the marker in any case
      {{"DEBUG", s}, Outcome::kRun, true, home},
      {{"debug", "My Set/slideshow.ssv"}, Outcome::kRun, true, home},
      {{"--help"}, Outcome::kHelp, false, ""},
      {{"DEBUG", "--version"}, Outcome::kVersion, false, ""},
      {{"XDEBUG"}, Outcome::kError, false, ""},  // neither debug nor a folder
      {{""}, Outcome::kError, false, ""},
      {{s + "/missing"}, Outcome::kError, false, ""},
      {{s + "/notes.txt"}, Outcome::kError, false, ""},  // a file that is no marker
      {{s + "/none.ssv"}, Outcome::kError, false, ""},
      {{s, "DEBUG"}, Outcome::kError, false, ""},  // DEBUG comes first
      {{"DEBUG", s, s}, Outcome::kError, false, ""},
      {{"--bogus"}, Outcome::kError, false, ""},
      {{"--quick"}, Outcome::kRun, false, "", true},
      {{"--quick", "DEBUG", s}, Outcome::kRun, true, home, true},
      {{"DEBUG", "--quick"}, Outcome::kRun, true, "", true},  // options anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ViewerCommandLine command_line;
    EXPECT_EQ(command_line.Parse(c.args, os), c.outcome);
    if (c.outcome == Outcome::kRun) {
      EXPECT_EQ(command_line.arguments().debug, c.debug);
      // The debug argument is the first one that is not an option.
      std::string debug_argument;
      for (const std::string& a : c.args)
        if (debug_argument.empty() && a.rfind("--", 0) != 0) debug_argument = a;
      // The argument is expected as it was typed, so "  debug  " keeps its blanks; without debug
      // it is empty.
      EXPECT_EQ(command_line.arguments().debug_argument, c.debug ? debug_argument : "");
      EXPECT_EQ(command_line.arguments().home_folder, c.home);
      EXPECT_EQ(command_line.arguments().quick_response, c.quick);
    }
    if (c.outcome == Outcome::kError) {
      EXPECT_FALSE(command_line.error().empty());
    }
  }
  // The loop uses only EXPECT checks, which do not leave the test, so the folder is put back even
  // after a failed row.
  os.SetCurrentFolder(cwd);
}

// The panel's key without a control of its own is named in the help (and
// so in the manual page made from it).
TEST(ViewerCommandLine, HelpNamesThePanelsExportKey) {
  const std::string help = ViewerCommandLine().HelpText();
  // The blanks around the key make this match its own entry in a list, not a mention within a
  // sentence. "video" is then searched from there on, so an earlier use of the word does not
  // count.
  const size_t key = help.find("  Ctrl+E ");
  ASSERT_NE(key, std::string::npos) << help;
  EXPECT_NE(help.find("video", key), std::string::npos) << help;
}

// "Open With" hands over a file that exists: when it is no set, the message
// is shown in a box as well; other wrong command lines come from a terminal.
TEST(ViewerCommandLine, AFileThatIsNoSetIsToldInAWindow) {
  TempDir where;
  testing::WriteFile(where / "notes.txt", "x");
  testing::FakeOs os;
  struct Case {
    std::vector<std::string> args;
    bool window;
  };
  // Only an existing file asks for a window, with or without DEBUG before it. A missing path, an
  // unknown option and one folder too many do not, although that folder exists.
  const Case cases[] = {
      {{where / "notes.txt"}, true},
      {{"DEBUG", where / "notes.txt"}, true},
      {{where / "missing.ssv"}, false},
      {{where / "missing"}, false},
      {{"--bogus"}, false},
      {{where.folder(), where.folder()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ViewerCommandLine command_line;
    const Outcome outcome = command_line.Parse(c.args, os);
    ASSERT_EQ(outcome, Outcome::kError);
    EXPECT_EQ(command_line.error_needs_a_window(), c.window);
    if (!c.window) continue;
    ScriptedPresenter presenter;
    EXPECT_EQ(command_line.AnswerInAWindow(outcome, presenter), cli::kExitUsage);
    // This has to be an ASSERT: the lines below read messages[0], which does not exist when
    // nothing was shown.
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].text, command_line.error());
    EXPECT_NE(presenter.messages[0].text.find("notes.txt"), std::string::npos);
    // The mask keeps the bits that hold the icon; the other bits of the type are left unchecked.
    EXPECT_EQ(presenter.messages[0].type & 0xF0, mb::kIconStop);
  }
}

}  // namespace
}  // namespace orv::app
