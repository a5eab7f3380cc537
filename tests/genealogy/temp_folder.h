// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include "../support/temp_folder.h"

namespace orv::genealogy::testing {

using TempFolder = orv::testing::TempFolder;

}  // namespace orv::genealogy::testing
