// The mouse event record of the platform's mouse service.
#pragma once
#include <cstdint>

// Button/motion bits of MOUEVENTINFO::fs.
constexpr uint16_t MOUSE_MOTION = 0x0001;
constexpr uint16_t MOUSE_MOTION_WITH_BN1_DOWN = 0x0002;
constexpr uint16_t MOUSE_BN1_DOWN = 0x0004;
constexpr uint16_t MOUSE_MOTION_WITH_BN2_DOWN = 0x0008;
constexpr uint16_t MOUSE_BN2_DOWN = 0x0010;
constexpr uint16_t MOUSE_MOTION_WITH_BN3_DOWN = 0x0020;
constexpr uint16_t MOUSE_BN3_DOWN = 0x0040;

// 10 bytes in the old layout: bits, time stamp (ms), row, column.
struct MOUEVENTINFO {
  uint16_t fs = 0;
  uint32_t time = 0;
  int16_t row = 0;
  int16_t col = 0;
};
