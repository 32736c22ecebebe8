// The interface lookup over the simulated mouse and keyboard.
#include "libs/common/find_hid_interface.h"
#include "libs/common/trace.h"

#include "library_seams.h"
#include "platform/hid/hid_simulator.h"

namespace {

namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;
using libtest::LibrarySeams;

constexpr int kMouse = 0, kKeyboard = 1;

struct Lengths {
    int input, output, feature;
};
std::vector<Lengths> offered;

int featureOf8(HidHandle, int, int, int feature) { return feature == 8; }
int featureOf520(HidHandle, int, int, int feature) { return feature == 520; }
int inputOf8(HidHandle, int input, int, int) { return input == 8; }
int noneAccepted(HidHandle, int input, int output, int feature)
{
    offered.push_back({input, output, feature});
    return 0;
}

class FindHidInterfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim::load(R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})"), 2);
        offered.clear();
    }
    void TearDown() override
    {
        for (HidHandle handle : opened_)
            hid::close(handle);
        SetDebug(0);
        sim::uninstall();
    }
    HidHandle find(const char* pattern, LengthFilter filter, uint32_t mode)
    {
        HidHandle handle = FindHidInterface(pattern, filter, mode);
        if (handle)
            opened_.push_back(handle);
        return handle;
    }
    static std::string pathOf(HidHandle handle)
    {
        hid::InterfaceInfo info;
        return handle && hid::capabilities(handle, &info) ? info.path : "";
    }

    LibrarySeams seams_;
    std::vector<HidHandle> opened_;
};

TEST_F(FindHidInterfaceTest, PatternIgnoresCaseAndTheFilterTellsCollectionsApart)
{
    // The command and data collections of the mouse share usage page and
    // usage; only their feature lengths differ.
    const struct {
        const char* pattern;
        LengthFilter filter;
        const char* found;  // part of the path, or null for none
    } cases[] = {
        {"VID_258A&PID_002E", &featureOf8, "vid_258a&pid_002e&mi_01&col01"},
        {"vid_258a&pid_002e", &featureOf520, "vid_258a&pid_002e&mi_01&col02"},
        {"VID_258a&PID_002e", &inputOf8, "vid_258a&pid_002e&mi_01&col03"},
        {"VID_05AC&PID_024F", &featureOf8, nullptr},
        {"VID_258A&PID_002F", &featureOf8, nullptr},
        // No pattern, or an empty one, passes every path; the boot interfaces
        // are not vendor collections.
        {nullptr, nullptr, "vid_258a&pid_002e&mi_01&col01"},
        {"", &featureOf520, "vid_258a&pid_002e&mi_01&col02"},
    };
    for (const auto& c : cases) {
        const std::string path = pathOf(find(c.pattern, c.filter, 0));
        if (c.found)
            EXPECT_NE(path.find(c.found), std::string::npos) << (c.pattern ? c.pattern : "(none)") << ": " << path;
        else
            EXPECT_EQ(path, "") << c.pattern;
    }
}

TEST_F(FindHidInterfaceTest, FilterSeesEveryVendorCollectionsLengthsAndRefusedOnesAreClosed)
{
    EXPECT_EQ(find(nullptr, &noneAccepted, 0x12019F), nullptr);
    ASSERT_EQ(offered.size(), 5u);
    const Lengths expected[] = {{0, 0, 8}, {0, 0, 520}, {8, 0, 0}, {0, 0, 1032}, {0, 0, 6}};
    for (size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].input, expected[i].input) << i;
        EXPECT_EQ(offered[i].output, expected[i].output) << i;
        EXPECT_EQ(offered[i].feature, expected[i].feature) << i;
    }
    EXPECT_EQ(sim::readers(kMouse), 0) << "a refused interface stayed open";
}

TEST_F(FindHidInterfaceTest, ContainsIgnoringCase)
{
    const struct {
        const char* text;
        const char* pattern;
        bool found;
    } cases[] = {
        {"\\\\?\\hid#vid_258a&pid_002e", "VID_258A&PID_002E", true},
        {"ABC", "abc", true},
        {"abc", "", true},
        {"abc", nullptr, true},
        {"ab", "abc", false},
        {"", "a", false},
        {"vid_258a", "vid_258b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsIgnoringCase(c.text, c.pattern), c.found) << c.text << " / " << (c.pattern ? c.pattern : "null");
}

#if DEVLIB_KEYBOARD_FORM

TEST_F(FindHidInterfaceTest, KeyboardFormOpensForQueriesOnlyAndTracesWhenAsked)
{
    SetDebug(1);
    LibrarySeams::clear();
    HidHandle bulk = find("VID_05AC&PID_024F", nullptr, 1);
    ASSERT_NE(bulk, nullptr);
    uint8_t buffer[8];
    EXPECT_EQ(hid::readInput(bulk, buffer, sizeof buffer, 0), -1) << "opened with read access";
    const std::string path = pathOf(bulk);
    char handle[32];
    std::snprintf(handle, sizeof handle, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bulk)));

    const std::vector<std::string> lines = LibrarySeams::lines();
    ASSERT_GE(lines.size(), 3u);
    // Every interface is listed before the match, without the prefix.
    const auto listed = std::find(lines.begin(), lines.end(), path);
    ASSERT_NE(listed, lines.end());
    EXPECT_EQ(*(listed + 1), std::string("QZDLL  ") + handle + " = CreateFile:(" + path +
                                 ", dwDesiredAccess=0x0, dwShareMode=0x3, 0, OPEN_EXISTING, 0x40000000, 0)");
    EXPECT_EQ(*(listed + 2),
              "QZDLL      UsagePage=0xff00, Usage=0x1, InputLength=0, OutputLength=0, FeatureLength=1032");
    EXPECT_EQ(lines.back(), *(listed + 2));

    LibrarySeams::clear();
    find("VID_05AC&PID_024F", nullptr, 0);
    EXPECT_TRUE(LibrarySeams::lines().empty()) << "traced without the switch";

    LibrarySeams::clear();
    sim::failCall(sim::Call::Open, 0, hid::kErrorAccessDenied);
    EXPECT_EQ(find("VID_05AC&PID_024F", nullptr, 1), nullptr);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  0x0 = CreateFile:(" + path +
                                      ", dwDesiredAccess=0x0, dwShareMode=0x3, 0, OPEN_EXISTING, 0x40000000, 0)"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL      Create File Error: 5!\n"));
}

#else

TEST_F(FindHidInterfaceTest, MouseFormOpensWithTheCallersAccessAndTracesNothing)
{
    SetDebug(1);
    LibrarySeams::clear();
    HidHandle queries = find("VID_258A&PID_002E", &inputOf8, 0);
    HidHandle reader = find("VID_258A&PID_002E", &inputOf8, 0x12019F);
    ASSERT_TRUE(queries && reader);
    uint8_t buffer[8];
    EXPECT_EQ(hid::readInput(queries, buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(hid::lastError(), hid::kErrorAccessDenied);
    EXPECT_EQ(hid::readInput(reader, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(hid::lastError(), hid::kErrorTimeout);
    EXPECT_TRUE(LibrarySeams::lines().empty());
}

#endif

}  // namespace
