#pragma once
// The marker editor in option 0 as a tool of the test module: the program
// registers that option only inside its subclasses (the advanced marker
// editor and the morph anchor editor), which change what a click and a
// drag do.

namespace MarkerEditorTestTool {

inline constexpr int kToolId = 0x7F500;

}  // namespace MarkerEditorTestTool
