#pragma once
// What must hold for any bytes read as a constrained-point file of map
// baking: given to the four fillers as the base and the level file of a
// 4 x 3 map over a small scene (a base grid with colours and its control
// grid in the real kernel with the real image module), each filler answers
// true exactly when the header names 4 x 3 and the file is those records
// long, leaves the image cleared when it answers false, and never reads
// or writes outside the file, the image or the scene.  Shared by the
// libFuzzer target and the test that replays the corpus.

#include <string>

namespace CpFuzzCheck {

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Empty when everything held, else what broke.
std::string Run(const std::string& bytes);

}  // namespace CpFuzzCheck
