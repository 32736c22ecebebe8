// The hidraw backend's reading of sysfs, on a tree laid out the way the kernel
// lays out USB and virtual (uhid) HID devices.
#include "platform/hid/device_models.h"
#include "platform/hid/hidraw_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SysfsTree {
public:
    SysfsTree()
    {
        char pattern[] = "/tmp/hidraw-sysfs-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "class/hidraw");
    }
    ~SysfsTree() { fs::remove_all(root_); }

    // A hidraw node for the HID device at devicePath (below devices/).
    void addNode(const std::string& node, const std::string& devicePath, const std::string& uevent,
                 const Bytes& descriptor)
    {
        const fs::path device = root_ / "devices" / devicePath;
        fs::create_directories(device);
        write(device / "uevent", uevent);
        write(device / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        fs::create_directories(root_ / "class/hidraw" / node);
        fs::create_symlink(device, root_ / "class/hidraw" / node / "device");
    }
    void write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void removeNode(const std::string& node) { fs::remove_all(root_ / "class/hidraw" / node); }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

std::string line(const rvl::hid::InterfaceInfo& i)
{
    char text[64];
    std::snprintf(text, sizeof text, " %04x:%04x mi%d col%d %04x/%x %u/%u/%u", i.vendorId, i.productId,
                  i.interfaceNumber, i.collection, i.usagePage, i.usage, i.inputReportLength, i.outputReportLength,
                  i.featureReportLength);
    return i.path + text;
}

std::vector<std::string> lines(rvl::hid::HidrawBackend& backend, std::vector<std::string>* locations = nullptr)
{
    std::vector<std::string> out;
    for (const auto& c : backend.enumerate()) {
        out.push_back(line(c.info));
        if (locations)
            locations->push_back(c.location);
    }
    return out;
}

constexpr const char* kUsbMouse = "pci0000:00/0000:00:14.0/usb1/1-2";

TEST(HidrawEnumerationTest, WindowsFormPathsAndLengthsFromSysfs)
{
    namespace m = rvl::hid::models;
    SysfsTree tree;
    // A composite USB receiver: its vendor interface 1 carries three collections.
    tree.write(tree.root() + "/devices/" + kUsbMouse + "/bNumInterfaces", " 2\n");
    tree.write(tree.root() + "/devices/" + kUsbMouse + "/1-2:1.1/bInterfaceNumber", "01\n");
    tree.addNode("hidraw3", std::string(kUsbMouse) + "/1-2:1.1/0003:258A:002E.0007",
                 "DRIVER=hid-generic\nHID_ID=0003:0000258A:0000002E\nHID_NAME=mouse\nHID_PHYS=usb-0000:00:14.0-2/input1\n",
                 m::mouseVendorDescriptor());
    // A device of one interface: no "&mi_"; one collection: no "&col".
    tree.write(tree.root() + "/devices/pci0000:00/usb1/1-3/bNumInterfaces", " 1\n");
    tree.write(tree.root() + "/devices/pci0000:00/usb1/1-3/1-3:1.0/bInterfaceNumber", "00\n");
    tree.addNode("hidraw1", "pci0000:00/usb1/1-3/1-3:1.0/0003:05AC:024F.0002",
                 "HID_ID=0003:000005AC:0000024F\nHID_PHYS=usb-0000:00:14.0-3/input0\n", m::keyboardBootDescriptor());
    // A virtual device (uhid): no USB interface above it.
    tree.addNode("hidraw2", "virtual/misc/uhid/0003:05AC:024F.0003", "HID_ID=0003:000005AC:0000024F\nHID_NAME=kb\n",
                 m::keyboardVendorDescriptor());
    // Unusable: a broken descriptor, an unreadable id, a node without device.
    tree.addNode("hidraw4", "virtual/misc/uhid/0003:1234:0001.0004", "HID_ID=0003:00001234:00000001\n",
                 Bytes{0x06, 0x00, 0xFF, 0xA1, 0x01});
    tree.addNode("hidraw5", "virtual/misc/uhid/0003:1234:0002.0005", "HID_NAME=no id\n", m::mouseBootDescriptor());
    fs::create_directories(tree.root() + "/class/hidraw/hidraw6");

    rvl::hid::HidrawBackend backend(tree.root(), "/dev");
    std::vector<std::string> locations;
    const std::vector<std::string> found = lines(backend, &locations);
    ASSERT_EQ(found.size(), 6u);
    const std::string guid = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::string mouse = R"(\\?\hid#vid_258a&pid_002e&mi_01&col0)";
    const std::string vendorKeyboard = R"(\\?\hid#vid_05ac&pid_024f&col0)";
    const struct {
        std::string prefix, suffix, node;
    } expected[] = {
        {R"(\\?\hid#vid_05ac&pid_024f#7&)", "&0&0000" + guid + " 05ac:024f mi-1 col0 0001/6 9/2/0", "/dev/hidraw1"},
        {vendorKeyboard + "1#7&", "&0&0000" + guid + " 05ac:024f mi-1 col1 ff00/1 0/0/1032", "/dev/hidraw2"},
        {vendorKeyboard + "2#7&", "&0&0001" + guid + " 05ac:024f mi-1 col2 ff00/1 0/0/6", "/dev/hidraw2"},
        {mouse + "1#7&", "&0&0000" + guid + " 258a:002e mi1 col1 ff00/1 0/0/8", "/dev/hidraw3"},
        {mouse + "2#7&", "&0&0001" + guid + " 258a:002e mi1 col2 ff00/1 0/0/520", "/dev/hidraw3"},
        {mouse + "3#7&", "&0&0002" + guid + " 258a:002e mi1 col3 ff00/1 8/0/0", "/dev/hidraw3"},
    };
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].rfind(expected[i].prefix, 0), 0u) << found[i];
        EXPECT_NE(found[i].find(expected[i].suffix), std::string::npos) << found[i];
        EXPECT_EQ(found[i].size(), expected[i].prefix.size() + 8 + expected[i].suffix.size()) << found[i];
        EXPECT_EQ(locations[i], expected[i].node);
    }

    // Re-plugged into the same port, the mouse comes back under a new HID
    // device and node but with the same paths; another port changes them.
    tree.removeNode("hidraw3");
    tree.addNode("hidraw7", std::string(kUsbMouse) + "/1-2:1.1/0003:258A:002E.0008",
                 "HID_ID=0003:0000258A:0000002E\nHID_PHYS=usb-0000:00:14.0-2/input1\n", m::mouseVendorDescriptor());
    tree.addNode("hidraw8", std::string(kUsbMouse) + "/1-2:1.1/0003:258A:002E.0009",
                 "HID_ID=0003:0000258A:0000002E\nHID_PHYS=usb-0000:00:14.0-4/input1\n", m::mouseVendorDescriptor());
    const std::vector<std::string> again = lines(backend);
    ASSERT_EQ(again.size(), 9u);
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(again[size_t(i)], found[size_t(i)]);
        EXPECT_NE(again[size_t(i + 3)], found[size_t(i)]);
    }
}

TEST(HidrawEnumerationTest, NoHidrawClassGivesNothing)
{
    rvl::hid::HidrawBackend backend("/nonexistent-sysfs", "/dev");
    EXPECT_TRUE(backend.enumerate().empty());
}

}  // namespace
