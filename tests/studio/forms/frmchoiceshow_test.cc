// The show chooser of the genealogy application's show editing, over a
// shows table the test writes.
#include "studio/forms/frmchoiceshow.h"

#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "show/show_set_writer.h"
#include "ui_test_support.h"

namespace orv::player {
namespace {

using FrmChoiceShowTest = ui::testing::AppFixture;

// Runs `dialog` modally while `act` works on it from the event loop.
int ExecWith(QDialog& dialog, const std::function<void()>& act) {
  // The timer fires only once exec runs its event loop, so `act` meets an open dialog. The
  // captured references stay valid because exec does not return before the dialog closes. The
  // forced result -1 is neither Accepted nor Rejected, so a dialog that stayed open fails the
  // check of the result.
  QTimer::singleShot(0, &dialog, [&] {
    act();
    // A dialog that did not close is closed by force, so the test ends.
    QTimer::singleShot(2000, &dialog, [&] { dialog.done(-1); });
  });
  return dialog.exec();
}

TEST_F(FrmChoiceShowTest, ATypedNewNameCreatesTheNextShow) {
  const std::string folder = dir_ / "set";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(folder).ok());
  // The ids have a gap and the orders run against the record order, so the next id, the next order
  // and the number of records can be told apart.
  ASSERT_TRUE(w.AddShow({.idshow = 4, .name = "Family", .descript = "All of us", .order = 2}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 9, .name = "Garden", .descript = "Flowers", .order = 1}).ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  table::Cursor* shows = nullptr;
  ASSERT_TRUE(session.Use(folder + "/exp_sht.dbf", "file_sht", {}, &shows).ok());
  ASSERT_TRUE(shows->GoTop().ok());

  frmchoiceshow dialog(shows);
  EXPECT_EQ(dialog.windowTitle(), "Choose show or enter new");
  EXPECT_EQ(dialog.cboNameShow->count(), 2);
  EXPECT_EQ(dialog.cboNameShow->currentText(), "Family");
  EXPECT_EQ(dialog.rnidshow, 4);
  // The index counts from 0 in record order: 1 is Garden, although its order field is the lower
  // one.
  dialog.ChooseName(1);
  EXPECT_EQ(dialog.rnidshow, 9);
  EXPECT_EQ(dialog.edtDescription->toPlainText(), "Flowers");

  // A text that is not in the list counts as a new name once OK is clicked.
  dialog.cboNameShow->setEditText("Travels");
  dialog.edtDescription->setPlainText("Far away");
  dialog.OkClicked();
  // One more than the highest id, 9, and not derived from the number of shows. The order below
  // follows in the same way: 2 is the highest, so the new show gets 3.
  EXPECT_EQ(dialog.rnidshow, 10);
  EXPECT_EQ(shows->record_count(), 3u);
  Value order, name;
  // Read without moving the cursor: after OK it stands on the record just added.
  ASSERT_TRUE(shows->Get("order", &order).ok());
  ASSERT_TRUE(shows->Get("name", &name).ok());
  EXPECT_EQ(order.to_double(), 3);
  // Only the seven letters of the name are compared, so blanks that fill up the field do not
  // matter.
  EXPECT_EQ(name.text_or_bytes().substr(0, 7), "Travels");
}

TEST_F(FrmChoiceShowTest, OkWithTheCurrentNameKeepsTheShow) {
  const std::string folder = dir_ / "set";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(folder).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 4, .name = "Family"}).ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  table::Cursor* shows = nullptr;
  ASSERT_TRUE(session.Use(folder + "/exp_sht.dbf", "file_sht", {}, &shows).ok());
  ASSERT_TRUE(shows->GoTop().ok());
  frmchoiceshow dialog(shows);
  // The box still shows the name of the current show, so OK keeps its id and adds no record.
  dialog.OkClicked();
  EXPECT_EQ(dialog.rnidshow, 4);
  EXPECT_EQ(shows->record_count(), 1u);
}

TEST_F(FrmChoiceShowTest, CancelClosesWithoutANewShow) {
  const std::string folder = dir_ / "set";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(folder).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 4, .name = "Family"}).ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  table::Cursor* shows = nullptr;
  ASSERT_TRUE(session.Use(folder + "/exp_sht.dbf", "file_sht", {}, &shows).ok());
  ASSERT_TRUE(shows->GoTop().ok());

  frmchoiceshow dialog(shows);
  EXPECT_TRUE(dialog.initialized());
  // Run modally, because the result code of the Cancel button is part of what is tested.
  const int result = ExecWith(dialog, [&] {
    dialog.cboNameShow->setEditText("Typed but cancelled");
    dialog.cmdCancel->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(dialog.released());
  // The typed name was dropped: there is no second record, and the id is still that of the show
  // current at the start.
  EXPECT_EQ(shows->record_count(), 1u);
  EXPECT_EQ(dialog.rnidshow, 4);
}

}  // namespace
}  // namespace orv::player
