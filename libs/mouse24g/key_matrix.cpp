#include "libs/mouse24g/key_matrix.h"

#include "libs/common/media_code.h"
#include "libs/mouse24g/mouse_config.h"

namespace {

struct UsageBit {
    int usage;
    int bit;
};

constexpr UsageBit kUsageBits[] = {
    {0x183, 16}, {0x0CD, 11}, {0x0B7, 10}, {0x0B6, 9},  {0x0B5, 8},  {0x0E9, 14},
    {0x0EA, 15}, {0x0E2, 12}, {0x18A, 20}, {0x192, 21}, {0x194, 17}, {0x221, 24},
    {0x223, 25}, {0x224, 26}, {0x225, 27}, {0x226, 28}, {0x227, 29}, {0x22A, 30},
};

}  // namespace

int32_t MediaUsageToMask(int consumerUsage)
{
    for (const UsageBit& entry : kUsageBits)
        if (entry.usage == consumerUsage)
            return int32_t((1u << entry.bit) | uint32_t(kKeyKindMedia));
    return -1;
}

bool ReplaceMediaEntries(int32_t* matrix)
{
    for (int i = 0; i < kKeyMatrixEntries; ++i) {
        const uint32_t entry = uint32_t(matrix[i]);
        if ((entry & 0xFF) != uint32_t(kKeyKindMedia))
            continue;
        const int32_t mask = MediaUsageToMask(MediaCodeUsage(int((entry >> 8) & 0xFF)));
        if (mask < 0)
            return false;
        matrix[i] = mask;
    }
    return true;
}
