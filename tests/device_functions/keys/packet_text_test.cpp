#include "device_functions/keys/packet_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

namespace {

TEST(PacketTextTest, ItemsReadAsStrtolBase16On32Bits)
{
    struct Case {
        const char* item;
        int32_t value;
        int byte;
    } cases[] = {
        {"0x04", 4, 0x04},
        {"FF", 255, 0xFF},
        {"a", 10, 0x0A},
        {"0X1f", 31, 0x1F},
        {"", 0, 0},
        {"zz", 0, 0},
        {"-1", -1, 0xFF},
        {"100", 256, 0x00},
        {" \t\n7f", 127, 0x7F},
        {"+10", 16, 0x10},
        {"-0x10", -16, 0xF0},
        {"12zz", 0x12, 0x12},
        {"1 2", 1, 0x01},
        {"0x", 0, 0},
        {"0xg", 0, 0},
        {"0x0x5", 0, 0},
        {"x1", 0, 0},
        {"- 1", 0, 0},
        {"7FFFFFFF", INT32_MAX, 0xFF},
        {"80000000", INT32_MAX, 0xFF},       // one past: clamps
        {"FFFFFFFFFFFFFFFFFF", INT32_MAX, 0xFF},
        {"-80000000", INT32_MIN, 0x00},      // exactly the lowest
        {"-80000001", INT32_MIN, 0x00},
        {"00000000000000000000ab", 0xAB, 0xAB},  // leading zeros never overflow
        {"4", 4, 4},                        // a decimal text written into an item is read as hex
        {"10", 16, 0x10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseHexLong32(QString::fromLatin1(c.item)), c.value) << '"' << c.item << '"';
        EXPECT_EQ(packetItemToByte(QString::fromLatin1(c.item)), c.byte) << '"' << c.item << '"';
    }
}

// Against the C library on 64 bits, clamped to the 32-bit range the way a
// 32-bit strtol clamps.
TEST(PacketTextTest, AgreesWithClampedStrtoll)
{
    const char alphabet[] = " \t+-0xX19afAFgz";
    std::mt19937 random(20240601);
    for (int n = 0; n < 20000; ++n) {
        std::string item;
        for (int length = int(random() % 14); length > 0; --length)
            item += alphabet[random() % (sizeof alphabet - 1)];
        long long expected = std::strtoll(item.c_str(), nullptr, 16);
        expected = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, expected));
        ASSERT_EQ(parseHexLong32(QString::fromStdString(item)), expected) << '"' << item << '"';
    }
}

// Decimal texts read as QString::toInt reads them, digits or not.
TEST(PacketTextTest, DecimalTextsReadAsToIntReadsThem)
{
    const char* const texts[] = {"",          "0",           "-0",          "007",        "5",
                                 "123456789", "-123456789",  "1234567890",  "2147483647", "2147483648",
                                 "-2147483648", "-2147483649", "99999999999", " 5",       "5 ",
                                 "+5",        "-",           "--1",         "1e3",        "0x10",
                                 "12a",       "\xef\xbc\x91\xef\xbc\x92", "1,5",  "\t7\n"};
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        bool expectedOk = false;
        const int expected = value.toInt(&expectedOk, 10);
        bool ok = !expectedOk;
        EXPECT_EQ(decimalText(value, &ok), expected) << '"' << text << '"';
        EXPECT_EQ(ok, expectedOk) << '"' << text << '"';
    }
}

TEST(PacketTextTest, SplitKeepsEmptyItems)
{
    struct Case {
        const char* packet;
        const char* bytes;  // hex of every item's byte
    } cases[] = {
        {"", "00"},
        {"0x04,,0x00", "040000"},
        {"0x01,0x02,", "010200"},
        {",", "0000"},
        {"0x04,FF,a", "04ff0a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(packetTextToBytes(QString::fromLatin1(c.packet)).toHex(), QByteArray(c.bytes)) << c.packet;
}

TEST(PacketTextTest, ReadBackText)
{
    const unsigned char bytes[] = {0x00, 0x1A, 0xFF};
    EXPECT_EQ(readBackText(bytes, 3), "0x00,0x1a,0xff");
    EXPECT_EQ(readBackText(bytes + 2, 1), "0xff");
    EXPECT_EQ(readBackText(bytes, 0), "");
    EXPECT_EQ(readBackText(bytes, -1), "");
}

}  // namespace
