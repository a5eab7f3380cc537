// The engine returns the program's one result type (base/status.h); these
// names keep the engine's own spelling, table::Status and table::Code.
#pragma once

#include "base/status.h"

namespace orv::table {

using Code = StatusCode;
using Status = ::orv::Status;

}  // namespace orv::table
