/*
 * Drives the error handler with a scripted presenter, which records the message boxes and supplies
 * the answers to them. The fixture puts the log in a temporary folder and installs the presenter
 * before the handler; TearDown takes both away again. The tests follow an error from its message
 * text through the log and the box to the answer, which decides whether later errors are still
 * handled.
 */
#include "app/error_handler.h"

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/presenter.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;

// The source text is added only if it is neither empty nor "..." and the line lies between 1 and
// 10000: 10000 still shows it, 10001 does not. The line number itself is printed even when it is
// out of range, as with -3.
TEST(ErrorMessage, LayoutOfThePieces) {
  EXPECT_EQ(BuildErrorMessage("Variable 'X' is not found.", "FRMSHOW.MSTEP2", 42),
            "Variable 'X' is not found.\r\rMethod:    FRMSHOW.MSTEP2\rLine:         42");
  struct Case {
    const char* source;
    int line;
    bool shown;
  } cases[] = {
      {"x = y + 1", 42, true},     {"x = y + 1", 1, true},   {"x = y + 1", 10000, true},
      {"...", 42, false},          {"", 42, false},          {"x = y + 1", 0, false},
      {"x = y + 1", 10001, false}, {"x = y + 1", -3, false},
  };
  for (const Case& c : cases) {
    std::string base = "E\r\rMethod:    M\rLine:         " + std::to_string(c.line);
    EXPECT_EQ(BuildErrorMessage("E", "M", c.line, c.source),
              c.shown ? base + "\r\r" + c.source : base)
        << c.source << " line " << c.line;
  }
}

class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    gclogfile = dir_ / "OrvSS.log";
    // The presenter is a member of the fixture, so the former one is kept and put back before this
    // one is destroyed.
    previous_ = install_presenter(&presenter_);
    InstallErrorHandler();
  }
  void TearDown() override {
    UninstallErrorHandler();
    install_presenter(previous_);
    ResetGlobals();
  }

  TempDir dir_;
  ScriptedPresenter presenter_;
  Presenter* previous_ = nullptr;
};

TEST_F(ErrorHandlerTest, OkLogsShowsAndGoesOn) {
  presenter_.message_answers = {mb::kIdOk};
  EXPECT_TRUE(ErrorHandler(12, "Variable 'X' is not found.", "STARTUP", 7));
  EXPECT_TRUE(ErrorHandlerInstalled());
  EXPECT_EQ(presenter_.transient_clears, 1);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  const std::string text = "Variable 'X' is not found.\r\rMethod:    STARTUP\rLine:         7";
  EXPECT_EQ(presenter_.messages[0].text, text);
  EXPECT_EQ(presenter_.messages[0].type, 17);  // OK and Cancel, stop icon
  EXPECT_EQ(presenter_.messages[0].title, "Slideshow Viewer 1.0");
  std::vector<std::string> lines = ReadLines(gclogfile);
  // A new log begins with a blank line, so the entry is the second. Its single carriage returns do
  // not split it.
  ASSERT_EQ(lines.size(), 2u);
  // The stamp takes 19 characters: 8 for the date, 2 for comma and blank, 8 for the time and 1
  // more blank.
  EXPECT_EQ(lines[1].substr(19), "!>" + text);
}

TEST_F(ErrorHandlerTest, CancelStopsHandlingForTheRestOfTheRun) {
  testing::FakeOs os;
  goapp = std::make_unique<cusForgeryApp>(os);
  goapp->ccaption = "My caption";
  presenter_.message_answers = {mb::kIdCancel};
  EXPECT_FALSE(ErrorHandler(1, "first", "A", 1));
  EXPECT_EQ(presenter_.messages.at(0).title, "My caption");
  EXPECT_FALSE(ErrorHandlerInstalled());
  const std::string log_after_first = ReadFile(gclogfile);

  // Once handling has stopped, a direct call reports that the program may go on, whereas
  // RunGuarded() still catches the exception and returns false.
  EXPECT_TRUE(ErrorHandler(1, "second", "B", 2));
  EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("third"); }));
  EXPECT_EQ(presenter_.messages.size(), 1u);        // not shown
  EXPECT_EQ(ReadFile(gclogfile), log_after_first);  // not logged
}

// The expected numbers come from __LINE__ + 1, so nothing, not even a comment, may be put between
// such a line and the statement after it.
TEST_F(ErrorHandlerTest, EscapingExceptionsNameTheirRoutineAndLine) {
  // Outside test macros: inside one, the compiler gives every place the macro's line.
  const int guard_line = __LINE__ + 1;
  bool went_through = RunGuarded([] { throw std::runtime_error("disk on fire"); });
  EXPECT_FALSE(went_through);
  int check_line = 0;
  went_through = RunGuarded([&] {
    check_line = __LINE__ + 1;
    Check(1 + 1 == 3, "arithmetic");
  });
  EXPECT_FALSE(went_through);
  // A thrown value that is no std::exception has no text to show, hence "Unknown error" below. The
  // empty call after it adds no message, which leaves three.
  EXPECT_FALSE(RunGuarded([] { throw 42; }));
  EXPECT_TRUE(RunGuarded([] {}));

  ASSERT_EQ(presenter_.messages.size(), 3u);
  const std::string& first = presenter_.messages[0].text;
  EXPECT_EQ(first.substr(0, first.find('\r')), "disk on fire");
  EXPECT_NE(first.find("Method:    "), std::string::npos) << first;
  EXPECT_NE(first.find("TestBody\rLine:"), std::string::npos) << first;
  EXPECT_NE(first.find("\rLine:         " + std::to_string(guard_line)), std::string::npos)
      << first;
  // A failed check reports the place of the check itself.
  const std::string& second = presenter_.messages[1].text;
  EXPECT_EQ(second.substr(0, second.find('\r')), "Internal check failed: arithmetic");
  EXPECT_NE(second.find("\rLine:         " + std::to_string(check_line)), std::string::npos)
      << second;
  EXPECT_EQ(presenter_.messages[2].text.substr(0, 13), "Unknown error");
}

// GoogleTest builds the class name from the suite and test names, so renaming this test means
// changing the expected string too.
TEST(RoutineName, DropsReturnTypeAndParameters) {
  const std::string name = RoutineName(SourceLocation::current());
  // Qualified where the standard library names the function in full.
  EXPECT_TRUE(
      name == "orv::app::{anonymous}::RoutineName_DropsReturnTypeAndParameters_Test::TestBody" ||
      name == "TestBody")
      << name;
}

}  // namespace
}  // namespace orv::app
