#pragma once
// Fills the mouse's 146-byte profile block from the caller's MouseConfig.
// Bytes no rule writes keep the value read from the mouse; FillGeneral runs
// first, FillLedModes second (the LED fields overwrite level colours 6 and 7).
#include "libs/mouse24g/mouse_config.h"

// Report rate, current and used levels, free-level mask, DPI codes and level
// colours (bytes 0, 2, 3, 4, 5..24, 45..68).
void FillGeneral(uint8_t* general, const MouseConfig& config);

// The active mode and the fields of every LED mode record (bytes 61..133, 144,
// 145); nothing when the active index is outside 0..9 or its code is -1.
void FillLedModes(const MouseConfig& config, uint8_t* general);

// The rate code of byte 2: 0x125 -> 1, 0x250 -> 2, 0x1000 -> 4, any other 3.
int ReportRateCode(int32_t reportRate);

// The number of DPI levels the block can describe, 0..10.
int UsedLevelCount(int32_t levelCount);
