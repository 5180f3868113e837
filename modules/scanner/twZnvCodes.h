#pragma once
// Codes that both the control task and the scan mesher hand to the
// application: messages they post (class 1 notices; kMsgDumpFailed goes
// out as class 2), the flags a scan raises for the scanner tool, and the
// unit a scan is measured in, as the scene-unit flag and a scan mesh's
// user value hold it.

namespace twZnvCode {

inline constexpr int kMsgDumpFailed = 122;
inline constexpr int kMsgWidthMin = 129;
inline constexpr int kMsgWidthMax = 130;
inline constexpr int kMsgScanBegin = 0xA004;
inline constexpr int kMsgScanEnd = 0xA005;

inline constexpr int kFlagScanAutoStop = 106501;
inline constexpr int kFlagScanFrameStop = 106502;
inline constexpr int kFlagScanNextFrame = 106503;

inline constexpr int kUnitInch = 9;
inline constexpr int kUnitMillimetre = 3;

}  // namespace twZnvCode
