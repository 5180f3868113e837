#pragma once
// Ids of tasks that the commands of more than one family request and whose
// records (sdk/) do not carry their own kTaskId.

namespace twTaskIds {

// The scanner plug-in's control task (twTaskDataOstrelZnvControl).
inline constexpr int kScannerTask = 0x8036;

}  // namespace twTaskIds
