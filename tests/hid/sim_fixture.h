#pragma once
// A simulated wireless mouse (device 0), RGB keyboard (device 1) and a plain
// device of one vendor collection with input, output and feature report 2
// (device 2), loaded fresh for each test.
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <gtest/gtest.h>

#include <string>

namespace hidtest {

using Bytes = std::vector<uint8_t>;
namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;

constexpr int kMouse = 0, kKeyboard = 1, kPlain = 2;

// Usage page 0xFF00, usage 1; report 2: 3 bytes input, 2 bytes output, 4 bytes feature.
constexpr const char* kPlainDescriptor = "0600ff0901a1018502090175089503810209029502910209029504b102c0";

inline std::string scenario()
{
    return std::string(R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"},)") +
           R"({"vendor":"1234","product":"5678","instance":"8&abc&0","interfaces":[{"descriptor":")" +
           kPlainDescriptor + R"("}]}]})";
}

// The path of the first collection whose path contains part.
inline std::string pathWith(const std::string& part)
{
    for (const hid::InterfaceInfo& info : hid::enumerate())
        if (info.path.find(part) != std::string::npos)
            return info.path;
    return "";
}

class SimulatedDevices : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sim::load(scenario()), 3); }
    void TearDown() override
    {
        for (hid::Device* device : opened_)
            hid::close(device);
        sim::uninstall();
    }

    // Opens the collection whose path contains part; the fixture closes it.
    hid::Device* openWith(const std::string& part, uint32_t access = 0)
    {
        hid::Device* device = hid::open(pathWith(part), access);
        EXPECT_NE(device, nullptr) << part;
        if (device)
            opened_.push_back(device);
        return device;
    }

    std::vector<hid::Device*> opened_;
};

}  // namespace hidtest
