#include "platform/scenario.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(ScenarioTest, ReadsEveryField)
{
    QString error;
    const auto devices = rvl::parseScenario(R"({"devices":[
        {"path":"\\\\?\\hid#vid_258a&pid_001a&col02#1", "firmware":"QWT-GMC-V1.1.0X12", "bluetooth":"5.1",
         "serial":"SN01", "battery":200, "status":3, "properties":{"5":"001AFF", "255":""}, "extra":"kept"},
        {"path":"p2"}]})",
                                            &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(devices.size(), 2u);
    const rvl::ScenarioDevice& d = devices[0];
    EXPECT_EQ(d.path, QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&col02#1"));
    EXPECT_EQ(d.firmware, "QWT-GMC-V1.1.0X12");
    EXPECT_EQ(d.bluetooth, "5.1");
    EXPECT_EQ(d.serial, "SN01");
    EXPECT_EQ(d.battery, 200);
    EXPECT_EQ(d.status, 3);
    EXPECT_EQ(d.properties.value(5).toHex(), "001aff");
    EXPECT_TRUE(d.properties.contains(255));
    EXPECT_EQ(d.json.value("extra").toString(), "kept");
    EXPECT_EQ(devices[1].battery, 0);
    EXPECT_TRUE(devices[1].properties.isEmpty());
}

TEST(ScenarioTest, MalformedTextGivesNoDevicesAndAReason)
{
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"({"devices":{}})",
        R"({"devices":[1]})",
        R"({"devices":[{"firmware":"x"}]})",
        R"({"devices":[{"path":7}]})",
        R"({"devices":[{"path":"p","battery":256}]})",
        R"({"devices":[{"path":"p","status":-1}]})",
        R"({"devices":[{"path":"p","battery":1.5}]})",
        R"({"devices":[{"path":"p","properties":[]}]})",
        R"({"devices":[{"path":"p","properties":{"256":"00"}}]})",
        R"({"devices":[{"path":"p","properties":{"x":"00"}}]})",
        R"({"devices":[{"path":"p","properties":{"1":"0"}}]})",
        R"({"devices":[{"path":"p","properties":{"1":"zz"}}]})",
        R"({"devices":[{"path":"p","properties":{"1":5}}]})",
        R"({"devices":[{"path":"ok"},{"path":""}]})",
    };
    for (const char* text : cases) {
        QString error;
        EXPECT_TRUE(rvl::parseScenario(text, &error).empty()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(ScenarioTest, UnusableFileGivesOneMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("absent.json");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(rvl::loadScenarioFile(missing).empty());
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(missing.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("no simulated devices"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

TEST(ScenarioTest, UnsetVariableMeansNoDevicesSilently)
{
    unsetenv(rvl::kScenarioVariableName);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(rvl::loadScenario().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ScenarioTest, ReadsTheHidDevices)
{
    const QByteArray text = R"({"hid":[
        {"model":"wireless-mouse", "product":"2f", "memory":{"11":"64ff", "3001":""}, "answers":{"90":"9011"}},
        {"vendor":"ABCD", "instance":"9&1&0", "interfaces":[{"number":2, "descriptor":"a101c0"}, {"descriptor":""}]}]})";
    QString error;
    const auto hid = rvl::parseScenarioHid(text, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(hid.size(), 2u);
    EXPECT_EQ(hid[0].model, "wireless-mouse");
    EXPECT_EQ(hid[0].vendorId, -1);
    EXPECT_EQ(hid[0].productId, 0x2F);
    EXPECT_EQ(hid[0].memory.value(0x11).toHex(), "64ff");
    EXPECT_TRUE(hid[0].memory.contains(0x3001));
    EXPECT_EQ(hid[0].answers.value(0x90).toHex(), "9011");
    EXPECT_EQ(hid[1].vendorId, 0xABCD);
    EXPECT_EQ(hid[1].instance, "9&1&0");
    ASSERT_EQ(hid[1].interfaces.size(), 2u);
    EXPECT_EQ(hid[1].interfaces[0].number, 2);
    EXPECT_EQ(hid[1].interfaces[0].descriptor.toHex(), "a101c0");
    EXPECT_EQ(hid[1].interfaces[1].number, -1);
    // A file with HID devices only is a valid scenario without Tarnlink devices.
    EXPECT_TRUE(rvl::parseScenario(text, &error).empty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST(ScenarioTest, MalformedHidDevicesGiveNoneAndAReason)
{
    const char* cases[] = {
        R"({"hid":{}})",
        R"({"hid":[3]})",
        R"({"hid":[{"model":1}]})",
        R"({"hid":[{"vendor":"12345"}]})",
        R"({"hid":[{"vendor":"zz"}]})",
        R"({"hid":[{"product":4660}]})",
        R"({"hid":[{"interfaces":{}}]})",
        R"({"hid":[{"interfaces":[{"number":256,"descriptor":""}]}]})",
        R"({"hid":[{"interfaces":[{"descriptor":"abc"}]}]})",
        R"({"hid":[{"interfaces":[5]}]})",
        R"({"hid":[{"memory":{"10000":"00"}}]})",
        R"({"hid":[{"memory":{"x":"00"}}]})",
        R"({"hid":[{"answers":{"80":7}}]})",
        R"({"hid":[{"model":"wireless-mouse"},{"instance":[]}]})",
    };
    for (const char* text : cases) {
        QString error;
        EXPECT_TRUE(rvl::parseScenarioHid(text, &error).empty()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

}  // namespace
