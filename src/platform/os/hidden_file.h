// Whether a file is hidden from ordinary listings: on Windows a file with the
// hidden or system attribute, elsewhere a name beginning with ".".
#pragma once

#include <string>

namespace orv::os {

// `folder` ends in a separator or is empty; `name` is a bare file name.
bool IsHiddenOrSystemFile(const std::string& folder, const std::string& name);

}  // namespace orv::os
