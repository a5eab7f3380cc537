/*
 * Holds the one table session, created on the first call and shared by all callers.
 */
#include "app/globals.h"
#include "platform/table/table.h"

namespace orv::app {

orv::table::Session& data_session() {
  static orv::table::Session session;
  return session;
}

}  // namespace orv::app
