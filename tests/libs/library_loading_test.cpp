// The shipped device libraries as the program loads them: by absolute path,
// with RTLD_LOCAL, side by side in one process.
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace sim = rvl::hid::sim;

std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    FILE* nm = popen(("nm -D --defined-only " + library + " 2>&1").c_str(), "r");
    if (!nm)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    pclose(nm);
    return names;
}

TEST(LibraryLoadingTest, OnlyTheExportsLeaveEachLibrary)
{
    const struct {
        const char* file;
        std::set<std::string> exports;
    } cases[] = {
        {"libQuarnel.so",
         {"SetDebug", "SetHardwareInfo", "InitDevice", "UnInitDevice", "SetConfig", "SetKeyMatrix", "IsDeviceOnline",
          "GetPower", "TestLED", "ResetLED"}},
        {"libSelvik.so",
         {"SetDebug", "SetHardwareInfo", "InitDevice", "UnInitDevice", "SetLED", "SetKeyColor", "SetPassword",
          "SetMacro", "SetKey", "new_key_action"}},
        {"libOmbrel.so", {"setLedRGB"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(definedDynamicSymbols(std::string(RAVELIN_APP_DIR "/") + c.file), c.exports) << c.file;
}

std::mutex linesMutex;
std::vector<std::string> lines;

void captureLine(const char* line)
{
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.push_back(line);
}

bool traced(const std::string& start)
{
    std::lock_guard<std::mutex> lock(linesMutex);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

void noPause(unsigned) {}

class Library {
public:
    explicit Library(const char* file) : handle_(dlopen((std::string(RAVELIN_APP_DIR "/") + file).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_TRUE(handle_) << dlerror();
    }
    ~Library() { close(); }
    void close()
    {
        if (handle_)
            dlclose(handle_);
        handle_ = nullptr;
    }
    template <typename F>
    F entry(const char* name) const
    {
        return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_;
};

TEST(LibraryLoadingTest, BothHidLibrariesKeepTheirOwnStateSideBySide)
{
    ASSERT_EQ(sim::load(R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})"), 2);
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.clear();
    }
    rvl::hid::installDebugOutput(&captureLine);
    rvl::hid::installSleep(&noPause);
    {
        Library mouse("libQuarnel.so"), keyboard("libSelvik.so");
        auto mouseDebug = mouse.entry<void (*)(int)>("SetDebug");
        auto keyboardDebug = keyboard.entry<void (*)(int)>("SetDebug");
        auto mouseInfo = mouse.entry<void (*)(uint16_t, uint16_t, uint16_t, uint32_t, const uint8_t*)>("SetHardwareInfo");
        auto keyboardInfo = keyboard.entry<void (*)(uint16_t, uint16_t)>("SetHardwareInfo");
        auto mouseInit = mouse.entry<int (*)(uintptr_t)>("InitDevice");
        auto keyboardInit = keyboard.entry<int (*)(int)>("InitDevice");
        ASSERT_TRUE(mouseDebug && keyboardDebug && mouseInfo && keyboardInfo && mouseInit && keyboardInit);
        ASSERT_NE(reinterpret_cast<void*>(mouseDebug), reinterpret_cast<void*>(keyboardDebug));

        // The trace level of one is not the other's.
        mouseDebug(1);
        const uint8_t noCode[4] = {};
        mouseInfo(0x258A, 0x002E, 0x002F, 0x3050, noCode);
        keyboardInfo(0x05AC, 0x024F);
        EXPECT_EQ(mouseInit(0), 1);
        EXPECT_EQ(keyboardInit(0), 1);
        EXPECT_TRUE(traced("QZDLL  CDrv24G  FindDev: looking for VID_258a&PID_002e"));
        EXPECT_FALSE(traced("QZDLL  CDrvVexaRGB")) << "the keyboard library traces at the mouse's level";
        keyboardDebug(1);
        EXPECT_EQ(keyboardInit(0), 1);
        EXPECT_TRUE(traced("QZDLL  CDrvVexaRGB: looking for VID_05AC&PID_024F"));
        EXPECT_EQ(sim::readers(0), 1) << "the mouse's notify handle";
        // Unloading the mouse library while its notify thread reads ends the
        // thread and closes its handles.
        mouse.close();
        EXPECT_EQ(sim::readers(0), 0);
    }
    rvl::hid::installSleep(nullptr);
    rvl::hid::installDebugOutput(nullptr);
    sim::uninstall();
}

}  // namespace
