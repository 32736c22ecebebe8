#pragma once
// Bytes as the tests write them: lower-case hex digits, two a byte.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace libtest {

using Bytes = std::vector<uint8_t>;

// count bytes from from (all that follow when npos).
inline std::string hex(const Bytes& bytes, size_t from = 0, size_t count = std::string::npos)
{
    std::string text;
    char item[4];
    for (size_t i = from; i < bytes.size() && i - from < count; ++i) {
        std::snprintf(item, sizeof item, "%02x", bytes[i]);
        text += item;
    }
    return text;
}

inline Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace libtest
