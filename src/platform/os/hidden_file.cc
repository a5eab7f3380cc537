/*
 * Tells hidden files apart by their attributes on Windows and by the name alone elsewhere.
 */
#include "platform/os/hidden_file.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide.h"
#endif

namespace orv::os {

bool IsHiddenOrSystemFile(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(Widen(folder + name).c_str());
  // This value has all bits set, so a failed query would otherwise count as hidden.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
  (void)folder;
  return !name.empty() && name[0] == '.';
#endif
}

}  // namespace orv::os
