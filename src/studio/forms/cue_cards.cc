/*
 * Finds the help text for a window by its help-context number and shows it in a small card.
 * InstallCueCards registers an opener that calls cuecard, which checks the settings and the stored
 * switch for that number, gets the text from ReadCueCard and opens a frmCueCard. While the card is
 * open it holds the window's always-on-top state; Unload gives that back and clears ocuecard. The
 * table is open only during the lookup, and the selected work area is restored afterwards.
 */
#include "studio/forms/cue_cards.h"

#include <algorithm>
#include <cctype>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "studio/forms/table_routines.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui/waitw2.h"

namespace orv::ui {
namespace {

using locale::I;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can have as plain char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that itself contains `from` does
  // not loop forever. `from` must not be empty.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// The card text of `help_id` in `language_column` (when it is a memo
// column of the table), else in quicktip; false when the number is not there.
bool ReadCueCard(table::Session& session, const std::string& dbf, int help_id,
                 const std::string& language_column, std::string* text) {
  const int area = session.selected_area();
  (void)locale::TblClose(session, kCueCardAlias);
  table::Cursor* c = nullptr;
  bool usable = session.Use(dbf, kCueCardAlias, table::OpenOptions{}, &c).ok();
  if (!usable || !table::HasTag(c->file(), "HELPID")) {
    // A missing or damaged index is built again when the table can be had
    // exclusively; otherwise the lookup runs without it.
    (void)locale::TblClose(session, kCueCardAlias);
    // The shared handle is closed before this, as it would stand in the way of exclusive use.
    // Whatever comes of the rebuild, the table is then opened shared again, and that result alone
    // decides whether the lookup goes on.
    table::OpenOptions exclusive;
    exclusive.exclusive = true;
    if (session.Use(dbf, kCueCardAlias, exclusive, &c).ok()) {
      (void)table::CreateIndex(c->file(), {{"helpid", "helpid"}, {"tiptype", "tiptype"}});
      (void)locale::TblClose(session, kCueCardAlias);
    }
    usable = session.Use(dbf, kCueCardAlias, table::OpenOptions{}, &c).ok();
  }
  bool found = false;
  if (usable) {
    const table::TableFile& f = c->file();
    int column = -1;
    if (!language_column.empty()) {
      const int i = f.FieldIndex(language_column);
      if (i >= 0 && f.fields()[i].type == table::FieldType::kMemo) column = i;
    }
    if (column < 0) column = f.FieldIndex("quicktip");
    const int id_field = f.FieldIndex("helpid");
    if (c->SetOrder("helpid").ok()) {
      // Seek can succeed without a hit, so both its status and `found` must hold.
      found = c->Seek(Value::number(help_id), &found, true).ok() && found;
    } else if (id_field >= 0) {
      // Without the index order the records are read one by one until the number matches, a step
      // fails or the table ends.
      for (table::Status s = c->GoTop(); s.ok() && !c->eof(); s = c->Skip(1)) {
        Value v;
        if (c->Get(id_field, &v).ok() && v.is_numeric() &&
            static_cast<int>(v.to_double()) == help_id) {
          found = true;
          break;
        }
      }
    }
    if (found && column >= 0) {
      Value v;
      // From here `found` means that the text could be read. A null text counts as found and gives
      // an empty card.
      found = c->Get(column, &v).ok();
      if (found) *text = v.is_null() ? std::string() : v.text_or_bytes();
    } else {
      found = false;
    }
  }
  (void)locale::TblClose(session, kCueCardAlias);
  (void)session.SelectArea(area);
  return found;
}

}  // namespace

frmCueCard::frmCueCard(const std::string& caption, const std::string& text, QWidget* parent)
    : myformsecondary(parent) {
  setObjectName("frmCueCard");
  // The card itself has no card.
  rlcuecard = false;
  rlcuecarddone = true;
  setWindowTitle(QString::fromStdString(caption));
  cmdOK->hide();
  cmdOK->setEnabled(false);
  cmdHelp->hide();
  cmdCancel->setText(QString::fromStdString(I("Close")));
  resize(320, 220);
  edtText = new myeditbox(this);
  edtText->setObjectName("edtText");
  edtText->setPlainText(QString::fromStdString(text));
  edtText->setGeometry(kDialogMargin, kDialogMargin, 300, 150);
}

void frmCueCard::Unload(bool tlWithout_rh) {
  // The window gets back the always-on-top state the card took from it.
  if (roobj) {
    // Changing a window flag hides the window in Qt, so one that was visible has to be shown
    // again. The visibility must be read before the change.
    const bool visible = roobj->isVisible();
    roobj->setWindowFlag(Qt::WindowStaysOnTopHint, rlwasalwaysontop);
    if (visible) roobj->show();
  }
  // A later card may have taken this place already; only the card's own entry is cleared.
  if (ocuecard() == this) ocuecard() = nullptr;
  myformsecondary::Unload(tlWithout_rh);
}

// Returned by reference so that callers can assign to it. The QPointer turns null by itself when
// the card is deleted.
QPointer<frmCueCard>& ocuecard() {
  static QPointer<frmCueCard> card;
  return card;
}

std::string CueCardCaption(int help_id, const std::string& window_caption) {
  switch (help_id) {
    case 700:
      return I("Person View");
    case 710:
      return I("Family View");
    case 720:
      return I("Tree View");
    case 280:
      return I("Picklist");
    case 650:
      return I("Project Explorer");
    case 810:
      return I("Exhibit Log");
    case 760:
    case 770:
    case 780:
    case 790:
      return I("Report Definition Screen - Charts");
    default:
      return window_caption;
  }
}

// `force` overrides the two session settings and the stored switch, but nothing else: a missing
// table, a help-context number of 0 or a missing text still gives null.
QPointer<frmCueCard> cuecard(table::Session& session, myform* window, bool force,
                             const CueCardSettings& settings) {
  if (window == nullptr) return nullptr;
  if ((!settings.rlcuecardssession || !settings.rlcuecards) && !force) return nullptr;
  std::string folder = settings.gcpathquicktip;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  // Both files must exist, because the card texts are in memo fields, which are stored in the .fpt
  // file.
  const std::string dbf = locale::ExistingTableFile(folder + "quicktip", ".dbf");
  if (dbf.empty() || locale::ExistingTableFile(folder + "quicktip", ".fpt").empty()) {
    waitw2(I("Cue Cards not found."));
    return nullptr;
  }
  const int number = window->HelpContextID;
  if (number == 0) return nullptr;
  // Without a stored entry the card is shown. For number 700 the entry read is "CueCard700"; "
  // TRUE " passes after trimming and lowering, while any other word holds the card back unless
  // forced.
  std::string setting = "true";
  if (app::goini && app::goapp) {
    std::string stored;
    if (app::goini->GetIniEntry(stored, "CueCards", "CueCard" + std::to_string(number),
                                app::goapp->rcini)) {
      setting = stored;
    }
  }
  if (Lower(Trim(setting)) != "true" && !force) return nullptr;
  // The chart screens share one card.
  const int lookup = (number == 770 || number == 780 || number == 790) ? 760 : number;
  // Only the text is fetched under the shared number. Window 780 reads the text of 760, but its
  // switch is "CueCard780" and its card carries 780.
  std::string text;
  if (!ReadCueCard(session, dbf, lookup, settings.language_column, &text)) return nullptr;
  text = ReplaceAll(Trim(text), "%##%", app::goapp ? app::goapp->ccaption : std::string());
  const std::string caption = CueCardCaption(number, window->windowTitle().toStdString());

  window->rlcuestarted = true;
  QPointer<frmCueCard> card = new frmCueCard(caption, text);
  card->rncuecard = number;
  card->rnidh = number;
  card->roobj = window;
  // Recorded before the flag is cleared below, since Unload restores the window from this value.
  // If Init fails, the window's flag has not been touched yet.
  card->rlwasalwaysontop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (!card->Init()) {
    card->Release();
    return nullptr;
  }
  // The card takes the window's always-on-top state.
  if (card->rlwasalwaysontop) {
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) window->show();
  }
  card->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  card->show();
  return card;
}

// Session and settings are fetched at each call, so a changed setting counts from the next
// request. When no card opens, ocuecard keeps the earlier one.
CueCardOpener InstallCueCards() {
  return install_cue_card_opener([](myform* window, bool force) {
    QPointer<frmCueCard> card = cuecard(app::data_session(), window, force, cue_card_settings());
    if (card) ocuecard() = card;
  });
}

}  // namespace orv::ui
