#pragma once
// What the scene sides of the point-cloud import and export both need to
// know: where a cloud keeps its points' colour-table indices, and how a
// request's path is read.

#include "twImportExportData.h"
#include "twStringConv.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace twPointCloudScene {

// uint16 per point: the index into the colour table, the intensity of the
// file shifted by 2048.
inline constexpr int kColourIndices = 86;

// The path's units up to its terminator; the whole field when it has none.
inline std::wstring RequestPath(const twImportExportData& request)
{
  return twUtf16ToWide(request.PathUnits());
}

}  // namespace twPointCloudScene
