/*
 * Applies the property-string routines to the `property` field of the current record in the
 * selected table. Readers fetch the text and pass it on; writers also store the changed text and
 * return it. Reading and writing each look up the selected record afresh, so the selection must
 * stay on the same record throughout.
 */
#include "studio/exhibits/property_field.h"

#include "show/property_string.h"

namespace orv::show {

namespace {

constexpr std::string_view kPropertyField = "property";

table::Cursor* CurrentRecordCursor(table::Session& session) {
  table::Cursor* cursor = session.Selected();
  if (cursor == nullptr || cursor->eof() || cursor->bof()) return nullptr;
  // Guards against a position outside the table, such as any position in an empty one.
  if (cursor->recno() < 1 || cursor->recno() > cursor->record_count()) return nullptr;
  return cursor;
}

std::string WriteBack(table::Session& session, std::string text, table::Status* status) {
  table::Cursor* cursor = CurrentRecordCursor(session);
  table::Status s = cursor == nullptr
                        ? table::Status::InvalidArgument("no current record in the selected table")
                        : cursor->Replace(kPropertyField, Value::text(text));
  // The new text is returned even when nothing was stored; only `status` tells the caller, and it
  // may be null.
  if (status != nullptr) *status = s;
  return text;
}

}  // namespace

std::string CurrentProperty(table::Session& session) {
  table::Cursor* cursor = CurrentRecordCursor(session);
  if (cursor == nullptr) return {};
  Value v;
  // A failed read and a missing record both give empty text, the same as an empty field.
  if (!cursor->Get(kPropertyField, &v).ok()) return {};
  return v.text_or_bytes();
}

std::string GetPrExh(std::string_view key, table::Session& session) {
  // The explicit string_view selects the overload that works on text instead of the one taking a
  // session.
  return GetPrExh(key, std::string_view(CurrentProperty(session)));
}

std::string SetPrExh(std::string_view key, const Value& value, std::string_view default_value,
                     table::Session& session, table::Status* status) {
  return WriteBack(session, SetPrExh(key, value, default_value, CurrentProperty(session)), status);
}

std::string DelPrExh(std::string_view key, table::Session& session, table::Status* status) {
  return WriteBack(session, DelPrExh(key, std::string_view(CurrentProperty(session))), status);
}

std::string SetPrExhOld(std::string_view key, const Value& value, table::Session& session,
                        table::Status* status) {
  return WriteBack(session, SetPrExhOld(key, value, CurrentProperty(session)), status);
}

}  // namespace orv::show
