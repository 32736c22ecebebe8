/*
 * Feeds raw HID report descriptors to parseReportDescriptor and checks what comes back.
 * Descriptors with a valid structure must yield each top-level collection as a line of text built
 * by describe, so one vector comparison covers usage, lengths, ids, number and order at once.
 * Broken ones must yield no collections and a reason in the error string. Two pairs of cases stand
 * on either side of a limit: nesting 32 deep passes while 33 fails, and a pop with its push passes
 * while one alone fails.
 */
#include "platform/hid/device_models.h"
#include "platform/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using rvl::hid::parseReportDescriptor;

// One collection as a line: page/usage in/out/feature lengths and the ids.
std::string describe(const rvl::hid::CollectionReports& c)
{
    // Four hex digits, a usage and three lengths of up to five digits each need fewer than 30
    // characters, so 64 leave room.
    char text[64];
    std::snprintf(text, sizeof text, "%04x/%x %u/%u/%u", c.usagePage, c.usage, c.inputLength, c.outputLength,
                  c.featureLength);
    std::string line = text;
    // The address of the list picks the letter. The letter is written even for an empty list, so
    // "i o f5," means one feature report, id 5, and no input or output reports.
    for (const auto* ids : {&c.inputIds, &c.outputIds, &c.featureIds}) {
        line += ids == &c.inputIds ? " i" : ids == &c.outputIds ? " o" : " f";
        for (uint8_t id : *ids)
            line += std::to_string(id) + ",";
    }
    return line;
}

// Joins whole descriptors or fragments in the order given, so a case can put items in front of a
// model's own descriptor.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Collections nested n deep inside one vendor collection with a feature report.
Bytes nested(int depth)
{
    // Depth counts the outermost collection too: nested(32) opens 32 and closes 32. The feature
    // report sits in the innermost one, yet its 3 bytes plus the id byte must show up as length 4
    // on the single top-level collection.
    Bytes bytes = {0x06, 0x00, 0xFF, 0x09, 0x01};
    for (int i = 0; i < depth; ++i)
        bytes.insert(bytes.end(), {0x09, 0x01, 0xA1, 0x02});
    bytes.insert(bytes.end(), {0x75, 0x08, 0x95, 0x03, 0xB1, 0x02});
    bytes.insert(bytes.end(), size_t(depth), 0xC0);
    return bytes;
}

// The expected lines are in the format of describe, in the order the collections stand in the
// descriptor.
struct GoodCase {
    const char* name;
    Bytes descriptor;
    bool usesReportIds;
    std::vector<std::string> collections;
};

TEST(ReportDescriptorTest, CollectionsAndLengthsAsWindowsCountsThem)
{
    namespace m = rvl::hid::models;
    // Worked lengths: in "bit fields", 3 items of 1 bit and one of 16 make 19 bits, rounded up to
    // 3 bytes, and the id byte makes 4. In "push and pop" the count 4 is pushed, 0x40 replaces it
    // and the pop brings 4 back, so the output length is 5; without the restore it would be 65.
    const GoodCase cases[] = {
        {"mouse vendor interface", m::mouseVendorDescriptor(), true,
         {"ff00/1 0/0/8 i o f5,", "ff00/1 0/0/520 i o f8,", "ff00/1 8/0/0 i7, o f"}},
        {"keyboard vendor interface", m::keyboardVendorDescriptor(), true,
         {"ff00/1 0/0/1032 i o f6,", "ff00/1 0/0/6 i o f5,"}},
        // Without report ids the id byte still counts: 4 bytes of input give 5.
        {"boot mouse", m::mouseBootDescriptor(), false, {"0001/2 5/0/0 i0, o f"}},
        {"boot keyboard", m::keyboardBootDescriptor(), false, {"0001/6 9/2/0 i0, o0, f"}},
        // Two feature reports of one collection: the longer one sets the length.
        {"longest report of a kind",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x85, 0x02, 0x95, 0x03, 0xB1, 0x02, 0x85, 0x09, 0x95,
          0x10, 0xB1, 0x02, 0xC0},
         true,
         {"ff00/1 0/0/17 i o f2,9,"}},
        // Bits of one report add up across items and round up to bytes.
        {"bit fields",
         {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x10, 0x95, 0x01,
          0x81, 0x02, 0xC0},
         true,
         {"000c/1 4/0/0 i3, o f"}},
        // A 4-byte usage carries its own page; push and pop restore the globals.
        {"extended usage, push and pop",
         {0x0B, 0x02, 0x00, 0x00, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x04, 0xA4, 0x95, 0x40, 0xB4, 0x91, 0x02, 0xC0},
         false,
         {"ff00/2 0/5/0 i o0, f"}},
        {"32 collections deep", nested(32), false, {"ff00/1 0/0/4 i o f0,"}},
        // Items outside every collection belong to none.
        {"report outside collections", concat({{0x75, 0x08, 0x95, 0x02, 0xB1, 0x02}, m::mouseBootDescriptor()}), false,
         {"0001/2 5/0/0 i0, o f"}},
    };
    for (const GoodCase& c : cases) {
        std::string error;
        const auto parsed = parseReportDescriptor(c.descriptor.data(), c.descriptor.size(), &error);
        std::vector<std::string> lines;
        for (const auto& collection : parsed.collections)
            lines.push_back(describe(collection));
        // The parser's error text goes into the message, since an unexpected rejection would
        // otherwise show only as an empty list.
        EXPECT_EQ(lines, c.collections) << c.name << ": " << error;
        EXPECT_EQ(parsed.usesReportIds, c.usesReportIds) << c.name;
    }
}

TEST(ReportDescriptorTest, BadDescriptorsHaveNoUsableCollection)
{
    // The mouse descriptor holds three collections, so cutting off its last byte leaves two
    // complete ones; the parser must still return none.
    const Bytes mouse = rvl::hid::models::mouseVendorDescriptor();
    // Two of the sizes are chosen for their arithmetic. 0xFFFFFFFF times 0xFFFFFFFF leaves 1 in
    // its low 32 bits, so a wrapped product would pass for a one-bit report. 65535 bytes and the
    // id byte make 65536, one more than 16 bits can hold.
    const struct {
        const char* name;
        Bytes descriptor;
    } cases[] = {
        {"empty", {}},
        {"cut inside an item's data", Bytes(mouse.begin(), mouse.begin() + 2)},
        {"cut before the last end collection", Bytes(mouse.begin(), mouse.end() - 1)},
        {"nested 33 deep", nested(33)},
        {"1000 collections open", Bytes(2000, 0xA1)},
        {"long item", {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xFE, 0x02, 0x10, 0x00, 0x00, 0xC0}},
        {"size times count beyond 32 bits",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1,
          0x02, 0xC0}},
        {"report of 65535 bytes",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96, 0xFF, 0xFF, 0xB1, 0x02, 0xC0}},
        {"reports adding up past 65534 bytes",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x80, 0xB1, 0x02, 0xB1, 0x02, 0xC0}},
        {"report id 0", {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02, 0xC0}},
        {"report without id before ids",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02, 0x85, 0x01, 0xB1, 0x02, 0xC0}},
        {"end collection without collection", {0xC0}},
        {"pop without push", {0xB4}},
        {"33 pushes", Bytes(33, 0xA4)},
        {"reserved item type", {0x0C}},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto parsed = parseReportDescriptor(c.descriptor.data(), c.descriptor.size(), &error);
        EXPECT_TRUE(parsed.collections.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A null pointer must give an empty result even with a nonzero size, and the error argument
    // may be left out.
    EXPECT_TRUE(parseReportDescriptor(nullptr, 10).collections.empty());
}

}  // namespace
