// Stand-in until the compound-index layer provides the real one: tables
// open without their structural index, in record order. Weak where the
// toolchain allows it, so that the real definition wins when both exist.
#include "platform/table/table.h"

namespace orv::table {

#if defined(__GNUC__) || defined(__clang__)
__attribute__((weak))
#endif
Status OpenStructuralIndex(TableFile& table, std::unique_ptr<StructuralIndex>* out) {
  out->reset();
  return Status::Ok();
}

}  // namespace orv::table
