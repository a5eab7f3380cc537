#include "locale/strings_table.h"

#include "locale/language_keys.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::locale {
namespace {

using table::Status;

std::string RightTrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A text column of the table; -1 when there is none of that name.
int TextColumn(table::Cursor& c, const std::string& column) {
  const int field = c.file().FieldIndex(column);
  if (field < 0) return -1;
  const table::FieldType type = c.file().fields()[field].type;
  return (type == table::FieldType::kCharacter || type == table::FieldType::kVarchar ||
          type == table::FieldType::kMemo)
             ? field
             : -1;
}

std::string TextAt(table::Cursor& c, int field) {
  Value v;
  if (!c.Get(field, &v).ok()) return {};
  return v.text_or_bytes();
}

}  // namespace

bool StringsTableSource::IsOpen() { return session_.Find(kStringsAlias) != nullptr; }

void StringsTableSource::OrderByOriginal() {
  if (table::Cursor* c = session_.Find(kStringsAlias)) (void)c->SetOrder(kOriginalColumn);
}

std::optional<std::string> StringsTableSource::Translation(const std::string& key,
                                                           const std::string& column) {
  table::Cursor* c = session_.Find(kStringsAlias);
  if (c == nullptr) return std::nullopt;
  const int original = TextColumn(*c, kOriginalColumn);
  const int target = TextColumn(*c, column);
  if (original < 0 || target < 0 || key.empty()) return std::nullopt;
  const uint32_t before = c->recno();

  std::optional<std::string> result;
  bool found = false;
  // Texts are found through the lookup-key tag of cOriginal, whatever order
  // the table has; that order is put back afterwards.
  const std::string old_order = c->order();
  const bool indexed = c->SetOrder(kOriginalColumn).ok();
  if (indexed && c->Seek(Value::text(key), &found, false).ok() && found) {
    // The seek matches by prefix: walk the entries that start with the key
    // to the one whose whole key it is.
    while (!c->eof()) {
      const std::string entry = RightTrimmed(LookupKey(TextAt(*c, original)));
      if (entry.compare(0, key.size(), key) != 0) break;
      if (entry == key) {
        result = TextAt(*c, target);
        break;
      }
      if (!c->Skip(1).ok()) break;
    }
  } else if (!indexed) {
    // Without the tag: look at every record.
    for (Status s = c->GoTop(); s.ok() && !c->eof(); s = c->Skip(1)) {
      if (RightTrimmed(LookupKey(TextAt(*c, original))) == key) {
        result = TextAt(*c, target);
        break;
      }
    }
  }
  if (indexed && !SameColumn(old_order, kOriginalColumn)) (void)c->SetOrder(old_order);
  (void)c->GoTo(before);  // back where the caller was
  return result;
}

std::optional<std::string> StringsTableSource::SeekColumn(const std::string& text,
                                                          const std::string& column) {
  table::Cursor* c = session_.Find(kStringsAlias);
  if (c == nullptr) return std::nullopt;
  const int target = TextColumn(*c, column);
  if (target < 0) return std::nullopt;
  bool found = false;
  if (!c->Seek(Value::text(text), &found, false).ok() || !found) return std::nullopt;
  return TextAt(*c, target);
}

bool StringsTableSource::HasTag(const std::string& tag) {
  table::Cursor* c = session_.Find(kStringsAlias);
  return c != nullptr && table::HasTag(c->file(), tag);
}

}  // namespace orv::locale
