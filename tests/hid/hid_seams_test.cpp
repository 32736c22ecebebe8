#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace hid = rvl::hid;

class Environment {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved_;
};

TEST(HidSeamsTest, DesktopFolderFromTheUserDirsFileOrHome)
{
    char pattern[] = "/tmp/hid-desktop-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::filesystem::create_directories(home + "/.config");
    const struct {
        const char* name;
        const char* variable;  // XDG_DESKTOP_DIR, null: unset
        const char* file;      // user-dirs.dirs, null: none
        std::string folder;
    } cases[] = {
        {"default", nullptr, nullptr, home + "/Desktop"},
        {"user-dirs with $HOME", nullptr, "# x\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         home + "/Schreibtisch"},
        {"user-dirs absolute", nullptr, "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
        {"user-dirs relative is ignored", nullptr, "XDG_DESKTOP_DIR=\"desk\"\n", home + "/Desktop"},
        {"variable first", "/var/desk", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/var/desk"},
    };
    for (const auto& c : cases) {
        Environment environment;
        environment.set("HOME", home);
        environment.unset("XDG_CONFIG_HOME");
        if (c.variable)
            environment.set("XDG_DESKTOP_DIR", c.variable);
        else
            environment.unset("XDG_DESKTOP_DIR");
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        if (c.file)
            std::ofstream(home + "/.config/user-dirs.dirs") << c.file;
        EXPECT_EQ(hid::desktopFolder(), c.folder) << c.name;
    }
    std::filesystem::remove_all(home);
}

std::vector<unsigned> pauses;
std::vector<std::string> lines;

TEST(HidSeamsTest, InstalledSeamsTakeOverAndGiveBack)
{
    EXPECT_EQ(hid::installSleep([](unsigned ms) { pauses.push_back(ms); }), nullptr);
    EXPECT_EQ(hid::installDebugOutput([](const char* line) { lines.push_back(line); }), nullptr);
    EXPECT_EQ(hid::installLocalTime([] { return hid::LocalTime{2024, 2, 29, 23, 59, 58, 999}; }), nullptr);
    hid::sleepMs(50);
    hid::debugOutput("QZDLL  line");
    hid::debugOutput(nullptr);
    EXPECT_EQ(hid::localTime().millisecond, 999);
    EXPECT_EQ(pauses, std::vector<unsigned>{50});
    EXPECT_EQ(lines, (std::vector<std::string>{"QZDLL  line", ""}));
    EXPECT_NE(hid::installSleep(nullptr), nullptr);
    EXPECT_NE(hid::installDebugOutput(nullptr), nullptr);
    EXPECT_NE(hid::installLocalTime(nullptr), nullptr);
    const hid::LocalTime now = hid::localTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_LT(now.millisecond, 1000);
    hid::sleepMs(0);
    EXPECT_EQ(pauses.size(), 1u);
}

}  // namespace
