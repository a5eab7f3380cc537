/*
 * Runs a QtPresenter against real Qt dialogs and message windows. A modal call returns only when
 * its dialog closes, so a test first queues a callback with WhenModal; the callback checks and
 * answers the dialog from inside the dialog's own event loop, and the test then checks what the
 * call returned. Transient messages are reached through transientWindow() instead, with events run
 * between a key or click and the check. Tests that call waitw2 install their presenter first, as
 * that function is given none.
 */
#include "ui/qt_presenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "ui/waitw2.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

namespace mb = app::mb;

// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
  // Held by a shared pointer because the function has to outlive this call and queue itself again.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      act(w);
    } else {
      // No dialog yet: try again in 5 ms. Once `act` has run nothing is queued any more, so one
      // call serves one dialog.
      QTimer::singleShot(5, *poll);
    }
  };
  // The timer fires only when events run, so this returns at once and must come before the call
  // that opens the dialog. Whatever `act` captures by reference has to live until that dialog
  // closes.
  QTimer::singleShot(0, *poll);
}

// The type number is a sum that picks buttons, icon and default. 292 is 36 + 256, and the 256 only
// moves the default from Yes to No, so Return answers No for 292 and Yes for 36. In 0x203 the
// 0x200 makes the third button, Cancel, the default.
TEST(QtPresenter, MessageBoxButtonsIconDefaultAndAnswers) {
  QtPresenter p;
  struct {
    int type;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton default_button;
    int key;       // the key pressed in the box
    int expected;  // its answer
  } cases[] = {
      {292,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::Question,
       QMessageBox::No,
       Qt::Key_Return,
       mb::kIdNo},
      {36,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::Question,
       QMessageBox::Yes,
       Qt::Key_Return,
       mb::kIdYes},
      {17,
       {QMessageBox::Ok, QMessageBox::Cancel},
       QMessageBox::Critical,
       QMessageBox::Ok,
       Qt::Key_Escape,
       mb::kIdCancel},
      {48, {QMessageBox::Ok}, QMessageBox::Warning, QMessageBox::Ok, Qt::Key_Return, mb::kIdOk},
      {64, {QMessageBox::Ok}, QMessageBox::Information, QMessageBox::Ok, Qt::Key_Escape, mb::kIdOk},
      {0x203,
       {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
       QMessageBox::NoIcon,
       QMessageBox::Cancel,
       Qt::Key_Return,
       mb::kIdCancel},
  };
  for (const auto& c : cases) {
    // Shows that the callback met a message box; a right answer alone would not prove that its
    // checks ran.
    bool checked = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      checked = true;
      EXPECT_EQ(box->windowTitle(), "Title");
      EXPECT_EQ(box->text(), "line one\nline two");
      EXPECT_EQ(box->icon(), c.icon) << c.type;
      // The count together with the lookup of each expected button rules out extra buttons as well
      // as missing ones.
      EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size())) << c.type;
      for (auto b : c.buttons) EXPECT_NE(box->button(b), nullptr) << c.type;
      EXPECT_EQ(box->defaultButton(), box->button(c.default_button)) << c.type;
      // Escape presses Cancel where there is one; in a box with a single button Qt takes that
      // button, hence kIdOk for type 64.
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    EXPECT_EQ(p.Message({"line one\rline two", "Title", c.type, 0}), c.expected) << c.type;
    EXPECT_TRUE(checked) << c.type;
  }
}

TEST(QtPresenter, MessageBoxTimesOut) {
  QtPresenter p;
  // No callback is queued, so only the time limit in the last field can end this call.
  EXPECT_EQ(p.Message({"gone soon", "T", 64, 30}), mb::kTimedOut);
}

// The colour number keeps red in its lowest byte: 0x302010 opens the dialog at red 0x10, green
// 0x20, blue 0x30. Yellow comes back as 255 + 255 * 256 = 65535.
TEST(QtPresenter, ColorDialogGivesTheColourNumber) {
  QtPresenter p;
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->currentColor(), QColor(0x10, 0x20, 0x30));
    d->setCurrentColor(QColor(255, 255, 0));
    d->accept();
  });
  int chosen = -1;
  EXPECT_TRUE(p.ChooseColor(0x302010, &chosen));
  EXPECT_EQ(chosen, 65535);

  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  // A marker value: a cancelled dialog must leave the caller's variable as it was.
  chosen = 7;
  EXPECT_FALSE(p.ChooseColor(0, &chosen));
  EXPECT_EQ(chosen, 7);
}

TEST(QtPresenter, FileDialogFiltersFolderAndChoice) {
  testing::TempDir dir;
  std::ofstream(dir / "a.dbf") << "x";
  QtPresenter p;
  app::FileRequest request;
  request.title = "Import";
  request.filter = "All files (*.*)|*.*|Language table(*.dbf)|*.dbf";
  // Counts from 1 over the pairs of text and pattern, so 2 selects the language table.
  request.filter_index = 2;
  request.start_folder = dir.folder();
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Import");
    EXPECT_EQ(d->nameFilters(), QStringList({"All files (*.*)", "Language table (*.dbf)"}));
    EXPECT_EQ(d->selectedNameFilter(), "Language table (*.dbf)");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(d->directory()).canonicalPath(),
              QDir(QString::fromStdString(dir.folder())).canonicalPath());
    d->selectFile(QString::fromStdString(dir / "a.dbf"));
    // QFileDialog::accept is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(d, "accept");
  });
  const std::string chosen = p.ChooseFile(request);
  EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).fileName(), "a.dbf");

  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(p.ChooseFile(request), "");
}

// Text and pattern alternate between the bars. A text that already shows its pattern does not get
// it twice, one that is nothing but the pattern in brackets becomes the bare pattern, and
// semicolons turn into the spaces Qt expects between patterns.
TEST(QtPresenter, NameFiltersFromTheAlternatingList) {
  EXPECT_EQ(NameFiltersFromList("All files (*.*)|*.*|(*.pjc)|*.pjc|Pictures|*.jpg;*.png"),
            QStringList({"All files (*.*)", "*.pjc", "Pictures (*.jpg *.png)"}));
  EXPECT_TRUE(NameFiltersFromList("").isEmpty());
}

TEST(TransientMessage, SizedByTheLongestTrimmedLine) {
  const QString ten(10, 'a'), forty(40, 'b'), twenty(20, 'c');
  // The carriage return separates the lines. The middle one has 43 characters but counts as 40
  // without its trailing blanks.
  const TransientSize s = MeasureTransient(ten + "\r" + forty + "   \r  " + twenty);
  EXPECT_EQ(s.columns, 40);
  EXPECT_EQ(s.lines, 3);
  EXPECT_EQ(MeasureTransient("   ").columns, 1);
}

TEST(TransientMessage, CentredReplacedAndClosedByAKey) {
  QtPresenter p;
  QWidget main;
  main.setGeometry(100, 100, 600, 400);
  main.show();
  p.setMainWindow(&main);
  testing::PresenterGuard installed(&p);

  waitw2("  First  ");
  // A QPointer turns null when its widget is destroyed, so the later isNull() check proves more
  // than that the window was hidden.
  QPointer<QWidget> first = p.transientWindow();
  ASSERT_TRUE(first);
  EXPECT_EQ(qobject_cast<QLabel*>(first.data())->text(), "First");
  // One pixel of tolerance covers the rounding when a size is odd.
  EXPECT_LE(std::abs(first->geometry().center().x() - main.frameGeometry().center().x()), 1);
  EXPECT_LE(std::abs(first->geometry().center().y() - main.frameGeometry().center().y()), 1);

  p.ShowTransient("Second", 0);  // replaces the first
  QCoreApplication::processEvents();
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(p.transientWindow(), nullptr);

  QTest::keyClick(&main, Qt::Key_A);  // the next key closes it
  QCoreApplication::processEvents();
  EXPECT_EQ(p.transientWindow(), nullptr);

  // With seconds the call waits until the time is up.
  QElapsedTimer clock;
  clock.start();
  waitw2("Wait", 0.05);
  // The wait is 50 ms; the lower bound leaves room for a timer that fires slightly early.
  EXPECT_GE(clock.elapsed(), 45);
  EXPECT_EQ(p.transientWindow(), nullptr);
}

// The lines of the show's help and status, as the font draws them: every one
// whole inside the window's frame and margins, capitals and all.
TEST(TransientMessage, ShowsEveryLineWhole) {
  QtPresenter p;
  const QStringList lines = {
      "R - Restart", "SHIFT Left ARROW - Reverse", "SELF-RUNNING",
      "EFFECT OFF",  "WWWWWWWWWWWWWWWWWWWWWWWW",   "Ctrl+F - Full-screen off"};
  testing::ApplicationFontGuard restore_font;
  // The second font is larger and bold, so a window size that ignored the current font would cut
  // the lines off.
  for (QFont font : {QFont(), QFont(QFont().family(), 16, QFont::Bold)}) {
    QApplication::setFont(font);
    p.ShowTransient(lines.join('\r').toStdString(), 0);
    auto* label = qobject_cast<QLabel*>(p.transientWindow());
    ASSERT_NE(label, nullptr);
    const QFontMetrics fm(label->font());
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                        -label->margin(), -label->margin());
    for (const QString& line : lines)
      EXPECT_LE(fm.horizontalAdvance(line), inside.width()) << line.toStdString();
    EXPECT_LE(fm.lineSpacing() * lines.size(), inside.height());
    // Nothing is drawn on the frame's last columns but the frame itself.
    const QImage image = label->grab().toImage();
    // Two reference pixels: the frame on the right edge at half height, and the background two
    // columns further in, near the top where no text is drawn.
    const QRgb frame_colour = image.pixel(image.width() - 1, image.height() / 2);
    const QRgb ground = image.pixel(image.width() - 3, 2);
    // The first and last rows belong to the frame. In the others, a letter running too far right
    // would discolour one of the last two columns.
    for (int y = 1; y < image.height() - 1; ++y) {
      EXPECT_EQ(image.pixel(image.width() - 1, y), frame_colour) << y;
      EXPECT_EQ(image.pixel(image.width() - 2, y), ground) << y;
    }
    p.ClearTransient();
  }
}

// A key that closes a message and whose own command shows one (U while the
// help is up, Q while it is): the new message stays, the old one goes.
TEST(TransientMessage, TheMessageAKeyShowsReplacesTheOneItCloses) {
  QtPresenter p;
  testing::PresenterGuard installed(&p);
  struct Window : QWidget {
    QtPresenter* presenter = nullptr;
    int shown = 0;
    void keyPressEvent(QKeyEvent*) override {
      // Runs while the key that closes the old message is still being handled.
      presenter->ShowTransient("Message " + std::to_string(++shown), 0);
    }
  } main;
  main.presenter = &p;
  main.resize(300, 200);
  main.show();
  p.setMainWindow(&main);
  p.ShowTransient("First", 0);
  QPointer<QWidget> first = p.transientWindow();
  // Three rounds, so that a message shown by a key is itself closed by the next one.
  for (int k = 1; k <= 3; ++k) {
    QTest::keyClick(&main, Qt::Key_U);
    QTest::qWait(20);  // the queued work of the key has run
    auto* label = qobject_cast<QLabel*>(p.transientWindow());
    // Closing whichever message is current once the queued work runs would take the new one away
    // and leave null here.
    ASSERT_NE(label, nullptr) << k;
    EXPECT_EQ(label->text().toStdString(), "Message " + std::to_string(k));
    EXPECT_TRUE(label->isVisible());
  }
  EXPECT_TRUE(first.isNull());
  QTest::mouseClick(&main, Qt::LeftButton);  // a click only closes
  QTest::qWait(20);
  EXPECT_EQ(p.transientWindow(), nullptr);
}

}  // namespace
}  // namespace orv::ui
