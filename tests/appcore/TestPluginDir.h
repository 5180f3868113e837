#pragma once
// The folder the build puts the test modules in (tests/appcore/plugins);
// the tests copy them from there into their scratch plug-in roots.

#include <string>

inline const std::string kBuilt = TW_TEST_PLUGIN_DIR;
