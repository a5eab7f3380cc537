// The property-string routines on the `property` field of the current record
// of the session's selected table. Reading an absent table, field or record
// gives the empty text; writers report through `status` (optional) and
// still return the text they computed.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/status.h"
#include "platform/table/table.h"
#include "platform/table/value.h"

namespace orv::show {

// The `property` field of the selected table's current record; empty when
// there is no selected table, no such field or no current record.
std::string CurrentProperty(table::Session& session);

std::string GetPrExh(std::string_view key, table::Session& session);

// Sets the entry in the current record's `property` field and writes the
// result back.
std::string SetPrExh(std::string_view key, const Value& value, std::string_view default_value,
                     table::Session& session, table::Status* status = nullptr);
std::string DelPrExh(std::string_view key, table::Session& session,
                     table::Status* status = nullptr);
std::string SetPrExhOld(std::string_view key, const Value& value, table::Session& session,
                        table::Status* status = nullptr);

}  // namespace orv::show
