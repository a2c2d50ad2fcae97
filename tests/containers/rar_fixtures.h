#pragma once
// The real RAR archives (1.5–4.x and 5.0 layouts) kept beside the project;
// their MANIFEST.tsv gives each member's size and SHA-256.
#include <string>

#include "tests/support/test_support.h"

namespace folivant::testing {

inline std::string RealRarFixtures() { return SourceDir() + "/../shared/fixtures/rar"; }

}  // namespace folivant::testing
