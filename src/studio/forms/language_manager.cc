/*
 * Keeps the strings table's languages in two lists, one in column order and one translated and
 * sorted, builds the language menu from the second, and adds, drops, exports and merges language
 * columns. Changes run under a StringsAccess: Take reopens the table exclusively, a routine closes
 * it while its files are altered, and it is then opened again, so cursors and field numbers from
 * before the close must be fetched anew. Export fills a scratch file and import a copy of the
 * table, each renamed into place at the end. These column routines do not touch the lists; callers
 * follow up with AppendLanguage or RemoveLanguage.
 */
#include "studio/forms/language_manager.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "app/routines.h"
#include "base/text.h"
#include "locale/language_keys.h"
#include "locale/lookup.h"
#include "studio/forms/table_routines.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::locale {
namespace {

using table::Status;

// Width of a language column the manager adds, and of its tag's key.
constexpr int kLanguageColumnWidth = 240;
constexpr int kAddedTagKeyWidth = 119;
// Alias of the working copy an import merges into.
constexpr const char* kMergeAlias = "strings_merge";
// Suffix of the working copy's file names, before the extension.
constexpr const char* kMergeSuffix = "~merge";

std::string RightTrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool IsTextType(table::FieldType t) {
  return t == table::FieldType::kCharacter || t == table::FieldType::kVarchar;
}

// Index of a character column; -1 when the table has none of that name.
int CharacterField(const table::TableFile& file, const std::string& column) {
  const int i = file.FieldIndex(column);
  if (i < 0 || !IsTextType(file.fields()[i].type)) return -1;
  return i;
}

// Null is treated as empty text, so callers need no separate case for it.
std::string TextOf(const Value& v) { return v.is_null() ? std::string() : v.text_or_bytes(); }

// The code is kept, so the kind of failure can still be told apart; only the text gains the step
// that failed in front.
Status Failed(const Status& s, const std::string& what) {
  return Status(s.code(), what + ": " + s.text());
}

// The error_code form of remove does not throw, so a file that is missing or in use does not
// interrupt the caller. An empty path, as from a lookup that found no file, is skipped.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove(path, ec);
}

}  // namespace

// ---- Lists ----

LanguageList ReadTableLanguages(table::Session& session) {
  table::Cursor* c = session.Find(kStringsAlias);
  // With no strings table open, English is the one entry. A leading backslash in a display text is
  // the mark by which mupdatemenu disables a bar.
  if (c == nullptr) return {{"\\English", "Original"}};
  const auto& fields = c->file().fields();
  const bool has_uk = std::any_of(fields.begin(), fields.end(), [](const table::FieldDef& f) {
    return SameColumn(f.name, "cEnglishUK");
  });
  LanguageList list;
  for (const table::FieldDef& f : fields) {
    const std::string name = Upper(f.name);
    // The key is the column name in capitals without its first letter: cFrench gives FRENCH, shown
    // as "French". A name of one letter gives an empty key, whose bar the menu hides.
    const std::string key = name.size() > 1 ? name.substr(1) : std::string();
    if (key == "ONTEXT" || key == "WHERE") continue;
    if (key == "NORWEGIA2") {
      // The display has the full word, while the key keeps the shorter spelling of the column so
      // that it still leads back to it.
      list.push_back({"Norwegian2", "Norwegia2"});
    } else if (key == "ORIGINAL") {
      // The English texts are marked as U.S. only when a U.K. column stands beside them to be told
      // apart from.
      list.push_back({has_uk ? "English (U.S.)" : "English", key});
    } else if (key == "ENGLISHUK") {
      list.push_back({"English (U.K.)", key});
    } else {
      list.push_back({ProperCase(key), key});
    }
  }
  return list;
}

// The order follows the translated names, so it can differ from one interface language to the
// next. The comparison is by bytes, and names that come out equal keep their column order.
LanguageList TranslatedSorted(const LanguageList& custom) {
  LanguageList list = custom;
  for (LanguageRow& row : list) row.display = I(row.display);
  std::stable_sort(list.begin(), list.end(), [](const LanguageRow& a, const LanguageRow& b) {
    return a.display < b.display;
  });
  return list;
}

// Only the first character is raised: ENGLISHUK becomes "Englishuk". Names that need more than
// that have their own case in ReadTableLanguages.
std::string ProperCase(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return out;
}

// Both spellings of this language lead to the one its column uses; other keys are only trimmed and
// put in proper case.
std::string EditLanguageName(const std::string& key) {
  const std::string up = Upper(TrimSpacesAndTabs(key));
  if (up == "NORWEGIAN2" || up == "NORWEGIA2") return "Norwegia2";
  return ProperCase(TrimSpacesAndTabs(key));
}

// ---- The manager ----

cuslocalemanager::cuslocalemanager(table::Session& session, QMenu* popup,
                                   LanguageMenuHandler* go_menu, std::string path_root)
    : session_(session), popup_(popup), go_menu_(go_menu), path_root_(std::move(path_root)) {
  raccustomlang = {{"", ""}};
  mreadlang();
}

// Both lists are replaced together, since the second is derived from the first. The menu is not
// rebuilt here, so it shows the new lists only after mupdatemenu.
void cuslocalemanager::mreadlang() {
  raccustomlang = ReadTableLanguages(session_);
  raccurrentlanglist = TranslatedSorted(raccustomlang);
}

void cuslocalemanager::mupdatemenu() {
  if (popup_ == nullptr) return;
  popup_->clear();
  const int n = static_cast<int>(raccurrentlanglist.size());
  for (int i = 0; i < n; ++i) {
    const LanguageRow& row = raccurrentlanglist[i];
    // A bar is defined only for a row with a key; the others keep their
    // place empty so that bar numbers stay row numbers.
    QString prompt = QString::fromStdString(row.display);
    const bool disabled = prompt.startsWith('\\');
    if (disabled) prompt.remove(0, 1);
    QAction* bar = popup_->addAction(row.key.empty() ? QString() : prompt);
    bar->setEnabled(!disabled && !row.key.empty());
    bar->setVisible(!row.key.empty());
    // The key is copied for the handler because `row` refers into a list that can grow or shrink
    // while the menu exists.
    const std::string key = row.key;
    QObject::connect(bar, &QAction::triggered, popup_, [this, key] {
      if (go_menu_) go_menu_->mSetLanguage(key);
    });
  }
  popup_->addSeparator();
  QAction* customize = popup_->addAction(QString::fromStdString(I("Customize...")));
  // Enabled when the per-user data root holds a translation table, in
  // whatever letter case its name is written (the toolkit's is STRINGS.DBF).
  customize->setEnabled(
      !path_root_.empty() &&
      !app::FindFileIgnoringCase(path_root_, "strings.dbf", os::SystemOs()).empty());
  QObject::connect(customize, &QAction::triggered, popup_, [this] {
    if (go_menu_) go_menu_->mCustomizeLanguage();
  });
  // Clearing the menu removed the check marks together with the old actions, so the language in
  // use is marked again once the new ones are in place.
  const std::string language = ApplicationLanguage();
  if (!language.empty()) MarkLanguage(this, language);
}

// Bars count from 1 while the menu's actions count from 0, so bar 3 is actions()[2]. Places
// missing before the wanted bar are filled with empty actions, and a column the table lacks
// defines nothing.
bool cuslocalemanager::mdefinelangbar(int bar, const std::string& prompt,
                                      const std::string& column) {
  if (popup_ == nullptr || bar < 1 || !HasCharacterColumn(session_, column)) return false;
  while (popup_->actions().size() < bar) popup_->addAction(QString());
  QAction* action = popup_->actions()[bar - 1];
  action->setText(QString::fromStdString(I(prompt)));
  action->setVisible(true);
  action->setEnabled(true);
  // Without this the bar's earlier handler would stay connected, and one click would set two
  // languages in turn.
  QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
  QObject::connect(action, &QAction::triggered, popup_, [this, prompt] {
    if (go_menu_) go_menu_->mSetLanguage(prompt);
  });
  return true;
}

// The row goes to the end of both lists and not to its sorted place, so row numbers already in use
// stay valid; the next mreadlang sorts it in. Its key is in proper case where keys read from the
// table are mostly in capitals, so keys are compared through Upper.
void cuslocalemanager::AppendLanguage(const std::string& proper_name) {
  raccurrentlanglist.push_back({I(proper_name), proper_name});
  raccustomlang.push_back({proper_name, proper_name});
}

// The index counts in raccurrentlanglist. The other list has a different order, so its entry is
// found by key, copied before the erase removes the row it comes from.
void cuslocalemanager::RemoveLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(raccurrentlanglist.size())) return;
  const std::string key = raccurrentlanglist[index].key;
  raccurrentlanglist.erase(raccurrentlanglist.begin() + index);
  auto it = std::find_if(raccustomlang.begin(), raccustomlang.end(),
                         [&](const LanguageRow& r) { return Upper(r.key) == Upper(key); });
  if (it != raccustomlang.end()) raccustomlang.erase(it);
}

void MarkLanguage(cuslocalemanager* manager, const std::string& language) {
  if (manager == nullptr || manager->raccurrentlanglist.empty()) return;
  // Brings both sides to one form before comparing: "Norwegian2", "norwegia2" and the same with
  // blanks around them all match.
  auto same = [](std::string k) {
    k = Upper(TrimSpacesAndTabs(k));
    return k == "NORWEGIAN2" ? std::string("NORWEGIA2") : k;
  };
  const std::string wanted = same(language);
  const auto& list = manager->raccurrentlanglist;
  int found = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (same(list[i].key) == wanted) {
      found = static_cast<int>(i);
      break;
    }
  }
  // A language that is not in the list leaves the present check marks as they are.
  if (found < 0 || manager->popup() == nullptr) return;
  const QList<QAction*> bars = manager->popup()->actions();
  // Relies on action i belonging to list row i, as mupdatemenu lays them out. No action group is
  // used, so this loop is what leaves a single row checked: it sets the found one and clears the
  // others.
  for (int i = 0; i < static_cast<int>(list.size()) && i < bars.size(); ++i) {
    bars[i]->setCheckable(true);
    bars[i]->setChecked(i == found);
  }
}

// ---- Exclusive access ----

StringsAccess::StringsAccess(table::Session& session) : session_(session) {
  // The path is noted now because the cursor is gone once the table is closed. With no strings
  // table open it stays empty, and Take then refuses.
  if (table::Cursor* c = session_.Find(kStringsAlias)) path_ = c->file().path();
}

StringsAccess::~StringsAccess() { HandBack(); }

bool StringsAccess::Take() {
  if (path_.empty()) return false;
  (void)session_.Close(kStringsAlias);
  table::OpenOptions exclusive;
  exclusive.exclusive = true;
  // The session's own shared use is closed first, as it would stand in the way of an exclusive
  // one. If exclusive use is refused, the table is opened shared again so that lookups go on
  // working.
  if (session_.Use(path_, kStringsAlias, exclusive).ok()) {
    exclusive_ = true;
    return true;
  }
  (void)session_.Use(path_, kStringsAlias, table::OpenOptions{});
  return false;
}

void StringsAccess::HandBack() {
  // Does nothing without a hold, so a routine can hand back early and the destructor can follow
  // without closing the table a second time.
  if (!exclusive_) return;
  exclusive_ = false;
  (void)session_.Close(kStringsAlias);
  (void)session_.Use(path_, kStringsAlias, table::OpenOptions{});
}

// exclusive_ stays set, because the hold is only interrupted. The caller must see that the table
// is opened again under the same alias, by ReopenExclusive or by AddTaggedColumn.
void StringsAccess::CloseForChange() { (void)session_.Close(kStringsAlias); }

Status StringsAccess::ReopenExclusive() {
  table::OpenOptions exclusive;
  exclusive.exclusive = true;
  Status s = session_.Use(path_, kStringsAlias, exclusive);
  if (!s.ok()) {
    // Whatever happened, the table must be usable again.
    exclusive_ = false;
    (void)session_.Use(path_, kStringsAlias, table::OpenOptions{});
  }
  return s;
}

bool HasCharacterColumn(table::Session& session, const std::string& column) {
  table::Cursor* c = session.Find(kStringsAlias);
  return c != nullptr && CharacterField(c->file(), column) >= 0;
}

// ---- Column operations ----

namespace {

// Called with the table closed, since the column is added to the file by path; the table is then
// opened exclusively under `alias` to build the tag. If adding the column fails the table stays
// closed, but if only the tag fails it stays open, so callers ask session.Used before they open
// it.
Status AddTaggedColumn(table::Session& session, const std::string& dbf, const std::string& alias,
                       const std::string& column) {
  table::FieldDef field;
  field.name = Upper(column);
  field.type = table::FieldType::kCharacter;
  field.width = kLanguageColumnWidth;
  Status s = table::AddColumn(dbf, field);
  if (!s.ok()) return Failed(s, "adding the column " + column);
  table::OpenOptions exclusive;
  exclusive.exclusive = true;
  table::Cursor* c = nullptr;
  s = session.Use(dbf, alias, exclusive, &c);
  if (!s.ok()) return Failed(s, "reopening the table");
  table::TagSpec tag;
  // The tag bears the column's name, which is how DropLanguageColumn finds it later.
  tag.name = column;
  tag.expression = table::LookupKeyExpression(column, kAddedTagKeyWidth);
  s = table::AddTag(c->file(), tag);
  return s.ok() ? s : Failed(s, "building the tag " + column);
}

}  // namespace

Status AddLanguageColumn(StringsAccess& access, const std::string& column,
                         const std::string& source_column) {
  if (!access.exclusive()) return Status::Locked("the strings table is not held exclusively");
  table::Session& session = access.session();
  if (HasCharacterColumn(session, column))
    return Status::Exists("the column " + column + " exists");
  access.CloseForChange();
  Status s = AddTaggedColumn(session, access.path(), kStringsAlias, column);
  // Happens when AddTaggedColumn failed before its own opening. The table is opened again either
  // way, but an error from adding the column outranks one from reopening.
  if (!session.Used(kStringsAlias)) {
    Status r = access.ReopenExclusive();
    if (s.ok()) s = r;
  }
  if (!s.ok() || source_column.empty()) return s;
  // The table was closed and opened again, so the cursor and the field numbers are looked up only
  // now, with the new column in place.
  table::Cursor* c = session.Find(kStringsAlias);
  table::TableFile& file = c->file();
  const int from = file.FieldIndex(source_column);
  const int to = file.FieldIndex(column);
  if (from < 0 || to < 0) return Status::NotFound("no column " + source_column);
  // Record numbers start at 1. A null source becomes empty text. The first failure ends the copy;
  // the new column stays, filled up to the record before.
  for (uint32_t r = 1; r <= file.record_count(); ++r) {
    Value v;
    s = file.Read(r, from, &v);
    if (s.ok())
      s = file.Write(r, to, v.is_null() ? Value::text("") : Value::text(RightTrimmed(TextOf(v))));
    if (!s.ok()) return Failed(s, "copying record " + std::to_string(r));
  }
  return Status::Ok();
}

Status DropLanguageColumn(StringsAccess& access, const std::string& column) {
  if (!access.exclusive()) return Status::Locked("the strings table is not held exclusively");
  // The English texts are the table's key column: never dropped.
  if (SameColumn(column, kOriginalColumn))
    return Status::InvalidArgument("cOriginal cannot be deleted");
  table::Session& session = access.session();
  table::Cursor* c = session.Find(kStringsAlias);
  if (c == nullptr || c->file().FieldIndex(column) < 0)
    return Status::NotFound("no column " + column);
  // The tag goes first, while the table is open and the column its key is built from still exists.
  if (table::HasTag(c->file(), column)) {
    Status s = table::DeleteTag(c->file(), column);
    if (!s.ok()) return Failed(s, "deleting the tag " + column);
  }
  access.CloseForChange();
  Status s = table::DropColumn(access.path(), column);
  // Opened again whether or not the drop worked, so the caller's hold goes on. An error from the
  // drop is returned in preference to one from reopening.
  Status r = access.ReopenExclusive();
  if (!s.ok()) return Failed(s, "dropping the column " + column);
  return r;
}

Status ExportLanguage(table::Session& session, const std::string& column, const std::string& target,
                      uint32_t* written) {
  *written = 0;
  table::Cursor* c = session.Find(kStringsAlias);
  if (c == nullptr) return Status::NotFound("the strings table is not open");
  const table::TableFile& strings = c->file();
  const int original = strings.FieldIndex(kOriginalColumn);
  const int language = strings.FieldIndex(column);
  if (original < 0 || language < 0) return Status::NotFound("no column " + column);

  table::TableSpec spec;
  spec.version = strings.version();
  spec.code_page_mark = strings.code_page_mark();
  table::FieldDef first = strings.fields()[original];
  table::FieldDef second = strings.fields()[language];
  first.autoincrement = second.autoincrement = false;
  // The order counts: InspectLanguageFile takes the language from the second field, so the
  // exported column must follow the original texts.
  spec.fields = {first, second};

  // The file is written under a scratch name and takes the target's place
  // only once complete, so a failed export never destroys an earlier one.
  const std::string stem = StemOf(target);
  const std::string scratch = stem + kMergeSuffix + ".dbf";
  table::Session local;
  // Removes a scratch file that an interrupted export may have left under the same name.
  EraseTable(local, scratch);
  Status s = table::CreateTable(scratch, spec);
  if (!s.ok()) return Failed(s, "creating " + scratch);
  std::unique_ptr<table::TableFile> out;
  s = table::TableFile::Open(scratch, table::OpenOptions{true}, &out);
  std::vector<Value> values;
  bool deleted = false;
  uint32_t count = 0;
  for (uint32_t r = 1; s.ok() && r <= strings.record_count(); ++r) {
    // Deleted records are copied too and marked deleted again below, so the file has the same
    // record numbers as the strings table, and `count` includes them.
    s = strings.ReadRecord(r, &values, &deleted);
    if (!s.ok()) break;
    uint32_t recno = 0;
    s = out->Append({{0, values[original]}, {1, values[language]}}, &recno);
    if (s.ok() && deleted) s = out->SetDeleted(recno, true);
    if (s.ok()) ++count;
  }
  // Closes the scratch file, which must happen before it can be erased or renamed.
  out.reset();
  if (!s.ok()) {
    EraseTable(local, scratch);
    return Failed(s, "writing " + target);
  }
  EraseTable(session, target);
  std::error_code ec;
  // The .fpt is the memo file that belongs to the .dbf. When there is none the lookup returns an
  // empty name and nothing is renamed.
  for (const char* ext : {".dbf", ".fpt"}) {
    const std::string from = ExistingTableFile(stem + kMergeSuffix, ext);
    if (!from.empty()) std::filesystem::rename(from, stem + ext, ec);
    if (ec) return Status::IoError("renaming " + from + ": " + ec.message());
  }
  *written = count;
  return Status::Ok();
}

// ---- Import ----

Status InspectLanguageFile(table::Session& session, const std::string& path, std::string* column) {
  (void)TblClose(session, kLanguagePackAlias);
  table::Cursor* pack = nullptr;
  Status s = session.Use(path, kLanguagePackAlias, table::OpenOptions{}, &pack);
  if (!s.ok()) return Failed(s, "opening " + path);
  const auto& fields = pack->file().fields();
  // A language file needs a character column with the original texts and a second field, whose
  // name is taken as the language column.
  const bool valid = CharacterField(pack->file(), kOriginalColumn) >= 0 && fields.size() >= 2;
  // Copied before the file is closed, because `fields` refers to memory that belongs to the open
  // table.
  if (valid) *column = fields[1].name;
  (void)TblClose(session, kLanguagePackAlias);
  if (!valid) return Status::InvalidArgument("The selected language file is not valid.");
  return Status::Ok();
}

Status MergeLanguageFile(StringsAccess& access, const std::string& path, const std::string& column,
                         bool add_column) {
  if (!access.exclusive()) return Status::Locked("the strings table is not held exclusively");
  table::Session& session = access.session();
  const std::string stem = StemOf(access.path());
  const std::string copy_stem = stem + kMergeSuffix;
  const char* const kExtensions[] = {".dbf", ".fpt", ".cdx"};

  // Work on a copy of the table's files.
  access.CloseForChange();
  Status s = Status::Ok();
  std::error_code ec;
  for (const char* ext : kExtensions) {
    // Removes what an earlier import may have left, so no old memo or index file ends up beside
    // the new copy.
    RemoveQuietly(ExistingTableFile(copy_stem, ext));
    const std::string from = ExistingTableFile(stem, ext);
    if (from.empty()) continue;
    // Takes over the extension as the file on disk spells it: STRINGS.DBF is copied to a name
    // ending in "~merge.DBF".
    const std::string to = copy_stem + from.substr(stem.size());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      s = Status::IoError("copying " + from + ": " + ec.message());
      break;
    }
  }
  const std::string copy_dbf = ExistingTableFile(copy_stem, ".dbf");
  if (s.ok() && add_column) s = AddTaggedColumn(session, copy_dbf, kMergeAlias, column);
  // AddTaggedColumn leaves the copy open under the merge alias; when the language already had a
  // column, the copy still has to be opened here.
  if (s.ok() && !session.Used(kMergeAlias)) {
    table::OpenOptions exclusive;
    exclusive.exclusive = true;
    s = session.Use(copy_dbf, kMergeAlias, exclusive);
  }
  table::Cursor* pack = nullptr;
  if (s.ok()) {
    (void)TblClose(session, kLanguagePackAlias);
    s = session.Use(path, kLanguagePackAlias, table::OpenOptions{}, &pack);
  }
  if (s.ok()) {
    table::TableFile& target = session.Find(kMergeAlias)->file();
    const table::TableFile& from = pack->file();
    const int t_original = target.FieldIndex(kOriginalColumn);
    const int t_language = CharacterField(target, column);
    const int f_original = from.FieldIndex(kOriginalColumn);
    const int f_language = from.FieldIndex(column);
    if (t_original < 0 || t_language < 0 || f_original < 0 || f_language < 0) {
      s = Status::NotFound("no column " + column);
    }
    // Texts by their lookup key, compared whole: the first record holding a
    // key is the one a seek in the cOriginal tag finds.
    std::unordered_map<std::string, uint32_t> by_key;
    for (uint32_t r = 1; s.ok() && r <= target.record_count(); ++r) {
      Value v;
      s = target.Read(r, t_original, &v);
      // emplace does not replace an entry: when records 4 and 9 hold the same key, the map keeps
      // 4.
      if (s.ok()) by_key.emplace(RightTrimmed(LookupKey(TextOf(v))), r);
    }
    for (uint32_t r = 1; s.ok() && r <= from.record_count(); ++r) {
      Value text, value;
      s = from.Read(r, f_original, &text);
      if (s.ok()) s = from.Read(r, f_language, &value);
      if (!s.ok()) break;
      const std::string key = RightTrimmed(LookupKey(TextOf(text)));
      auto it = by_key.find(key);
      uint32_t recno = 0;
      if (it == by_key.end()) {
        // A text the table lacks gets a record of its own with just the original filled in. Its
        // key is noted at once, so a repeat later in the file writes to that record and does not
        // append another.
        s = target.Append({{t_original, Value::text(TextOf(text))}}, &recno);
        if (!s.ok()) break;
        by_key.emplace(key, recno);
      } else {
        recno = it->second;
      }
      // Written even when the file's text is empty, so an empty translation replaces an existing
      // one. When the file holds a key twice, the later record's text stays.
      s = target.Write(recno, t_language, Value::text(TextOf(value)));
    }
    if (!s.ok()) s = Failed(s, "merging " + path);
  }
  (void)TblClose(session, kLanguagePackAlias);
  (void)TblClose(session, kMergeAlias);

  // Both tables are closed by now, so their files can be replaced. Up to this point only the copy
  // was changed, and a failure above leaves the real table's files as they were.
  if (s.ok()) {
    for (const char* ext : kExtensions) {
      const std::string from = ExistingTableFile(copy_stem, ext);
      if (from.empty()) continue;
      const std::string existing = ExistingTableFile(stem, ext);
      // An existing file is replaced under its own spelling, so STRINGS.DBF keeps its capitals; a
      // file the table did not have before gets the lower-case extension.
      const std::string to = existing.empty() ? stem + ext : existing;
      std::filesystem::rename(from, to, ec);
      if (ec) {
        s = Status::IoError("replacing " + to + ": " + ec.message());
        break;
      }
    }
  }
  // After a full replacement these names are gone and nothing happens; after a failure this
  // removes what remains of the copy.
  for (const char* ext : kExtensions) RemoveQuietly(ExistingTableFile(copy_stem, ext));
  // Reached on success and failure alike, since the table has been closed from the start of the
  // merge. The merge's own error is returned first, and the result of reopening only when the
  // merge went well.
  Status r = access.ReopenExclusive();
  return s.ok() ? r : s;
}

}  // namespace orv::locale
