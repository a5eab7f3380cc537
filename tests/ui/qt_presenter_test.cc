#include "ui/qt_presenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      act(w);
    } else {
      QTimer::singleShot(5, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

TEST(QtPresenter, MessageBoxButtonsIconDefaultAndAnswers) {
  QtPresenter p;
  struct {
    int type;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton default_button;
    int key;        // the key pressed in the box
    int expected;   // its answer
  } cases[] = {
      {292, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question, QMessageBox::No, Qt::Key_Return, mb::kIdNo},
      {36, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question, QMessageBox::Yes, Qt::Key_Return, mb::kIdYes},
      {17, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Critical, QMessageBox::Ok, Qt::Key_Escape, mb::kIdCancel},
      {48, {QMessageBox::Ok}, QMessageBox::Warning, QMessageBox::Ok, Qt::Key_Return, mb::kIdOk},
      {64, {QMessageBox::Ok}, QMessageBox::Information, QMessageBox::Ok, Qt::Key_Escape, mb::kIdOk},
      {0x203, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::NoIcon, QMessageBox::Cancel,
       Qt::Key_Return, mb::kIdCancel},
  };
  for (const auto& c : cases) {
    bool checked = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      checked = true;
      EXPECT_EQ(box->windowTitle(), "Title");
      EXPECT_EQ(box->text(), "line one\nline two");
      EXPECT_EQ(box->icon(), c.icon) << c.type;
      EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size())) << c.type;
      for (auto b : c.buttons) EXPECT_NE(box->button(b), nullptr) << c.type;
      EXPECT_EQ(box->defaultButton(), box->button(c.default_button)) << c.type;
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    EXPECT_EQ(p.Message({"line one\rline two", "Title", c.type, 0}), c.expected) << c.type;
    EXPECT_TRUE(checked) << c.type;
  }
}

TEST(QtPresenter, MessageBoxTimesOut) {
  QtPresenter p;
  EXPECT_EQ(p.Message({"gone soon", "T", 64, 30}), mb::kTimedOut);
}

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
  request.filter_index = 2;
  request.start_folder = dir.folder();
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Import");
    EXPECT_EQ(d->nameFilters(), QStringList({"All files (*.*)", "Language table (*.dbf)"}));
    EXPECT_EQ(d->selectedNameFilter(), "Language table (*.dbf)");
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(QString::fromStdString(dir.folder())).canonicalPath());
    d->selectFile(QString::fromStdString(dir / "a.dbf"));
    QMetaObject::invokeMethod(d, "accept");
  });
  const std::string chosen = p.ChooseFile(request);
  EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).fileName(), "a.dbf");

  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(p.ChooseFile(request), "");
}

TEST(QtPresenter, NameFiltersFromTheAlternatingList) {
  EXPECT_EQ(NameFiltersFromList("All files (*.*)|*.*|(*.pjc)|*.pjc|Pictures|*.jpg;*.png"),
            QStringList({"All files (*.*)", "*.pjc", "Pictures (*.jpg *.png)"}));
  EXPECT_TRUE(NameFiltersFromList("").isEmpty());
}

TEST(TransientMessage, SizedByTheLongestTrimmedLine) {
  const QString ten(10, 'a'), forty(40, 'b'), twenty(20, 'c');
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
  app::Presenter* previous = app::install_presenter(&p);

  waitw2("  First  ");
  QPointer<QWidget> first = p.transientWindow();
  ASSERT_TRUE(first);
  EXPECT_EQ(qobject_cast<QLabel*>(first.data())->text(), "First");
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
  EXPECT_GE(clock.elapsed(), 45);
  EXPECT_EQ(p.transientWindow(), nullptr);
  app::install_presenter(previous);
}

}  // namespace
}  // namespace orv::ui
