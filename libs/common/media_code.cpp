#include "libs/common/media_code.h"

namespace {

struct MediaCode {
    int code;
    int usage;
};

constexpr MediaCode kMediaCodes[] = {
    {33, 0x183},  // AL Consumer Control Configuration
    {34, 0x0CD},  // Play/Pause
    {35, 0x0B7},  // Stop
    {36, 0x0B6},  // Scan Previous Track
    {37, 0x0B5},  // Scan Next Track
    {38, 0x0E9},  // Volume Increment
    {39, 0x0EA},  // Volume Decrement
    {40, 0x0E2},  // Mute
    {48, 0x18A},  // AL Email Reader
    {49, 0x192},  // AL Calculator
    {50, 0x194},  // AL Local Machine Browser
    {51, 0x221},  // AC Search
    {52, 0x223},  // AC Home
    {53, 0x224},  // AC Back
    {54, 0x225},  // AC Forward
    {55, 0x226},  // AC Stop
    {56, 0x227},  // AC Refresh
    {57, 0x22A},  // AC Bookmarks
};

}  // namespace

int MediaCodeUsage(int mediaCode)
{
    for (const MediaCode& entry : kMediaCodes)
        if (entry.code == mediaCode)
            return entry.usage;
    return -1;
}
