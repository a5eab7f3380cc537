// Proposing a file name that is not taken yet; no Qt.
#pragma once

#include <string>

namespace orv::ui {

// Returns `path` when no file exists there; otherwise the same folder and
// extension with the stem's trailing number raised until the name is free:
// "show.dbf" -> "show1.dbf" -> "show2.dbf", "show9.dbf" -> "show10.dbf".
std::string NextFreeFileName(const std::string& path);

}  // namespace orv::ui
