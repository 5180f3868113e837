#pragma once
// The scan flags the tests send and the messages the scanner task answers
// with while scanning.

#include "twZnvCodes.h"

inline constexpr int kAutoStop = twZnvCode::kFlagScanAutoStop;
inline constexpr int kFrameStop = twZnvCode::kFlagScanFrameStop;
inline constexpr int kNextFrame = twZnvCode::kFlagScanNextFrame;
inline constexpr int kMsgFinished = 127;
inline constexpr int kMsgTop = 128;
inline constexpr int kMsgWidthMin = 129;
inline constexpr int kMsgWidthMax = 130;
