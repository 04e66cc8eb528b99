#pragma once
// A throwaway resources root on disk for one test.

#include "TempFolder.h"

namespace EngineTest {
using AssetFiles = TempFolder;
}  // namespace EngineTest
