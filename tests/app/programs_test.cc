// Every installed program answers --help and --version the same way and
// uses the same exit statuses: run as a user runs them, without a display,
// in an empty folder that must stay empty.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

#if defined(ORV_PROGRAM_LIST) && !defined(_WIN32)

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::TempDir;

struct ProgramRun {
  int status = -1;  // exit status; -1 when killed or not exited in time
  std::string out, err;
};

// Runs `program` with `args` in `folder`, without DISPLAY, WAYLAND_DISPLAY
// or QT_QPA_PLATFORM: anything that tries to open a window fails.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const TempDir& folder, const TempDir& capture) {
  const std::string out = capture / "out", err = capture / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// "name=path|name=path" from the build.
std::vector<std::pair<std::string, std::string>> Programs() {
  std::vector<std::pair<std::string, std::string>> out;
  std::string list = ORV_PROGRAM_LIST;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('|', at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) out.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    at = end + 1;
  }
  return out;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST(Programs, HelpVersionAndWrongCommandLinesOfEveryBinary) {
  const auto programs = Programs();
  ASSERT_FALSE(programs.empty());
  for (const auto& [name, path] : programs) {
    SCOPED_TRACE(name);
    TempDir folder, capture;
    struct Case {
      std::vector<std::string> args;
      int status;
      std::string out_start;  // the beginning of standard output; empty: nothing
      bool err_empty;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: " + name + " ", true},
        {{"-h"}, 0, "Usage: " + name + " ", true},
        {{"--version"}, 0, name + " " + ORV_PROJECT_VERSION + "\n", true},
        {{"--help", "--no-such-option"}, 0, "Usage: " + name + " ", true},
        {{"--no-such-option"}, 2, "", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args.front());
      const ProgramRun r = RunProgram(path, c.args, folder, capture);
      EXPECT_EQ(r.status, c.status) << r.err;
      if (c.out_start.empty()) {
        EXPECT_EQ(r.out, "");
      } else {
        EXPECT_TRUE(StartsWith(r.out, c.out_start)) << r.out;
      }
      if (c.err_empty) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_TRUE(StartsWith(r.err, name + ": ")) << r.err;
        EXPECT_NE(r.err.find("Try '" + name + " --help'"), std::string::npos) << r.err;
      }
      if (c.args.front() == "--help") {
        EXPECT_NE(r.out.find("Exit status:\n  0  the job was done\n  1  the job failed\n  2  "),
                  std::string::npos);
        EXPECT_EQ(r.out.back(), '\n');
      }
    }
    // Nothing was written into the folder it ran in (no settings file).
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
}

// Every help text fits 79 columns, and an option's (or an argument's)
// description goes on at its own column, never back at the margin: help2man
// would make such a line a paragraph of its own.
TEST(Programs, HelpTextsWrapAtTheirDescriptionColumn) {
  auto columns = [](const std::string& line) {
    size_t n = 0;
    for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  auto indent = [](const std::string& line) { return line.find_first_not_of(' '); };
  for (const auto& [name, path] : Programs()) {
    SCOPED_TRACE(name);
    TempDir folder, capture;
    const ProgramRun r = RunProgram(path, {"--help"}, folder, capture);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0; at < r.out.size();) {
      const size_t end = std::min(r.out.find('\n', at), r.out.size());
      lines.push_back(r.out.substr(at, end - at));
      at = end + 1;
    }
    std::string section;              // the heading of the block the line is in
    size_t description = 0;           // the column of the present entry's description
    bool entry_without_text = false;  // the entry's description begins on the next line
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      EXPECT_LE(columns(line), 79u);
      if (line.empty()) {
        section.clear();
        description = 0;
        continue;
      }
      if (line.back() == ':' && line[0] != ' ') {
        section = line;
        description = 0;
        continue;
      }
      const size_t at = indent(line);
      if (at == 2) {
        // An entry: its names, two spaces or more, its description.
        const size_t gap = line.find("  ", 2);
        entry_without_text = gap == std::string::npos;
        description = entry_without_text ? 0 : line.find_first_not_of(' ', gap);
        continue;
      }
      if (at > 2) {
        // A further line of the entry before it.
        ASSERT_NE(description + (entry_without_text ? 1 : 0), 0u) << "no entry before it";
        if (entry_without_text) {
          description = at;
          entry_without_text = false;
        }
        EXPECT_EQ(at, description);
        continue;
      }
      // At the margin: prose, never inside the options.
      EXPECT_NE(section, "Options:");
    }
  }
}

// The tools need their arguments; without them they say so, with status 2.
// (The viewer without arguments opens the current folder's show set.)
TEST(Programs, ToolsWithoutArgumentsAreAWrongCommandLine) {
  for (const auto& [name, path] : Programs()) {
    if (name == "orvshow") continue;
    SCOPED_TRACE(name);
    TempDir folder, capture;
    const ProgramRun r = RunProgram(path, {}, folder, capture);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(StartsWith(r.err, name + ": ")) << r.err;
  }
}

}  // namespace
}  // namespace orv::app

#endif  // ORV_PROGRAM_LIST
