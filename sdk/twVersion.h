#pragma once
// The version every module answers; the kernel loads only modules that
// answer exactly this value.

inline constexpr float twKernelVersion = 4060401.0f;

#define TW_EXPORT extern "C" __attribute__((visibility("default")))

TW_EXPORT float GetTWVersion(int);
