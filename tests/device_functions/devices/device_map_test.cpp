#include "device_functions/devices/device_map.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <atomic>
#include <thread>

namespace {

QJsonObject record(const QString& path) { return QJsonObject{{"DevicePath", path}, {"Version", "1"}}; }

TEST(DeviceMapTest, LookUpIgnoresLetterCase)
{
    device_map map;
    map.replace({{"0c458075", record("kb")}, {"QWT-GMC-V1.1.0", record("mouse")}});
    struct Case {
        const char* key;
        const char* path;  // empty: not found
    } cases[] = {
        {"0C458075", "kb"}, {"0c458075", "kb"}, {"qwt-gmc-v1.1.0", "mouse"}, {"sync", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.lookup(c.key).value("DevicePath").toString(), QString(c.path)) << c.key;
}

TEST(DeviceMapTest, NoActiveMapFindsNothing)
{
    setActiveDeviceMap(nullptr);
    EXPECT_TRUE(lookupDevice("0c458075").isEmpty());
    EXPECT_TRUE(copyDeviceMap().isEmpty());
    device_map map;
    map.replace({{"0c458075", record("kb")}});
    setActiveDeviceMap(&map);
    EXPECT_EQ(lookupDevice("0C458075").value("DevicePath").toString(), "kb");
    setActiveDeviceMap(nullptr);
}

// Readers racing the replacement see either the whole old map or the whole new one.
TEST(DeviceMapTest, ReplacementIsSeenWhole)
{
    device_map map;
    const DeviceMap oldMap{{"A1", record("old")}, {"B2", record("old")}};
    const DeviceMap newMap{{"A1", record("new")}, {"B2", record("new")}, {"C3", record("new")}};
    map.replace(oldMap);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            DeviceMap seen = map.copy();
            if (seen != oldMap && seen != newMap)
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i)
        map.replace(i % 2 ? oldMap : newMap);
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
