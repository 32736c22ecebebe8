// The simulated devices answer as the libraries expect the real ones to, and
// fail where a test tells them to.
#include "sim_fixture.h"

namespace hidtest {
namespace {

using Simulator = SimulatedDevices;

Bytes report(std::initializer_list<uint8_t> head, size_t length)
{
    Bytes bytes(head);
    bytes.resize(length, 0);
    return bytes;
}

Bytes getFeature(hid::Device* device, uint8_t id, size_t length)
{
    Bytes bytes(length, 0);
    bytes[0] = id;
    EXPECT_TRUE(hid::getFeature(device, bytes.data(), bytes.size())) << hid::lastError();
    return bytes;
}

TEST_F(Simulator, MouseAnswersItsCommands)
{
    hid::Device* command = openWith("pid_002e&mi_01&col01");
    ASSERT_TRUE(command);
    sim::setAnswer(kMouse, 0x01, {0x01, 0x12, 0x34, 0x56, 0x78});
    const struct {
        uint8_t command;
        Bytes answer;
    } cases[] = {
        {0x01, {0x05, 0x01, 0x12, 0x34, 0x56, 0x78, 0, 0}},
        {0x80, {0x05, 0x80, 0x01, 0x01, 0, 0, 0, 0}},
        {0x90, {0x05, 0x90, 0x10, 100, 0, 0, 0, 0}},
        {0x42, {0x05, 0x42, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes sent = report({0x05, c.command}, 8);
        ASSERT_TRUE(hid::setFeature(command, sent.data(), sent.size()));
        EXPECT_EQ(getFeature(command, 0x05, 8), c.answer) << int(c.command);
    }
}

TEST_F(Simulator, MouseProfileWrittenThenReadComesBack)
{
    hid::Device* command = openWith("pid_002e&mi_01&col01");
    hid::Device* data = openWith("pid_002e&mi_01&col02");
    ASSERT_TRUE(command && data);
    Bytes profile = report({0x08, 0x21, 0x00, 0x92}, 520);
    for (size_t i = 0; i < 146; ++i)
        profile[8 + i] = uint8_t(i * 7 + 1);
    ASSERT_TRUE(hid::setFeature(data, profile.data(), profile.size()));
    Bytes macro = report({0x08, 0x30, 0x02, 0x00, 0, 0, 0, 0, 0x04, 0xAA, 0xBB}, 520);
    ASSERT_TRUE(hid::setFeature(data, macro.data(), macro.size()));

    const Bytes read = report({0x05, 0x21}, 8);
    ASSERT_TRUE(hid::setFeature(command, read.data(), read.size()));
    const Bytes answer = getFeature(data, 0x08, 520);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 8), (Bytes{0x08, 0x21, 0, 0x92, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(answer.begin() + 8, answer.begin() + 8 + 500), Bytes(profile.begin() + 8, profile.begin() + 508));
    EXPECT_EQ(sim::memory(kMouse, 0x21).size(), 511u);
    const Bytes stored = sim::memory(kMouse, 0x3004);
    ASSERT_EQ(stored.size(), 510u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 3), (Bytes{0xAA, 0xBB, 0}));

    // The recorder holds each report as it crossed, with its collection.
    const auto records = sim::records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].path, pathWith("pid_002e&mi_01&col02"));
    EXPECT_EQ(records[0].call, sim::Call::SetFeature);
    EXPECT_EQ(records[0].bytes, profile);
    EXPECT_EQ(records[2].path, pathWith("pid_002e&mi_01&col01"));
    EXPECT_EQ(records[3].call, sim::Call::GetFeature);
    EXPECT_EQ(records[3].bytes, answer);
}

TEST_F(Simulator, KeyboardAreasRoundTripWithTheReadCommandsEcho)
{
    hid::Device* bulk = openWith("pid_024f&mi_01&col01");
    hid::Device* command = openWith("pid_024f&mi_01&col02");
    ASSERT_TRUE(bulk && command);
    Bytes matrix = report({0x06, 0x09, 0xC0, 0x00, 0x40}, 1032);
    for (size_t i = 8; i < matrix.size(); ++i)
        matrix[i] = uint8_t(i);
    ASSERT_TRUE(hid::setFeature(bulk, matrix.data(), matrix.size()));
    const Bytes read = {0x05, 0x89, 0xC0, 0, 0, 0, 0};
    ASSERT_TRUE(hid::setFeature(command, read.data(), read.size()));
    const Bytes answer = getFeature(bulk, 0x06, 1032);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), (Bytes{0x06, 0x89, 0xC0}));
    EXPECT_EQ(Bytes(answer.begin() + 8, answer.end()), Bytes(matrix.begin() + 8, matrix.end()));

    // An area the scenario presets, before anything is written.
    ASSERT_EQ(sim::load(R"({"hid":[{"model":"rgb-keyboard","memory":{"b6":"00010203"}}]})"), 1);
    hid::Device* bulk2 = openWith("pid_024f&mi_01&col01");
    hid::Device* command2 = openWith("pid_024f&mi_01&col02");
    const Bytes profile = {0x05, 0x83, 0xB6, 0, 0, 0, 0};
    ASSERT_TRUE(hid::setFeature(command2, profile.data(), profile.size()));
    const Bytes preset = getFeature(bulk2, 0x06, 1032);
    EXPECT_EQ(Bytes(preset.begin(), preset.begin() + 12), (Bytes{0x06, 0x83, 0xB6, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
}

TEST_F(Simulator, ScriptedAnswersAndFailures)
{
    hid::Device* command = openWith("pid_002e&mi_01&col01");
    hid::Device* keyboard = openWith("pid_024f&mi_01&col02");
    ASSERT_TRUE(command && keyboard);
    const Bytes sent = report({0x05, 0x80}, 8);

    sim::answerNextRead(kMouse, 0x05, {0x06, 0xFF, 0xFF});
    sim::answerNextRead(kMouse, 0x05, {0x05, 0x01});
    EXPECT_EQ(getFeature(command, 0x05, 8), (Bytes{0x06, 0xFF, 0xFF, 0, 0, 0, 0, 0})) << "a wrong id, once";
    EXPECT_EQ(getFeature(command, 0x05, 8), (Bytes{0x05, 0x01, 0, 0, 0, 0, 0, 0})) << "then the answer queued next";
    EXPECT_EQ(getFeature(command, 0x05, 8)[0], 0x05);

    // The second set fails on the mouse only; other devices and calls go on.
    sim::failCall(sim::Call::SetFeature, 2, hid::kErrorGenFailure, kMouse);
    const Bytes keyboardCommand = {0x05, 0x83, 0xB6, 0, 0, 0};
    EXPECT_TRUE(hid::setFeature(command, sent.data(), sent.size()));
    EXPECT_TRUE(hid::setFeature(keyboard, keyboardCommand.data(), keyboardCommand.size()));
    EXPECT_FALSE(hid::setFeature(command, sent.data(), sent.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorGenFailure);
    EXPECT_TRUE(hid::setFeature(command, sent.data(), sent.size()));
    EXPECT_EQ(sim::records()[5].error, hid::kErrorGenFailure) << "failed calls are recorded too";

    sim::failCall(sim::Call::Any, 0, hid::kErrorTimeout);
    EXPECT_FALSE(hid::setFeature(keyboard, keyboardCommand.data(), keyboardCommand.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorTimeout);
    EXPECT_EQ(hid::open(pathWith("pid_002e&mi_01&col02"), 0), nullptr);
    sim::clearFaults();
    EXPECT_TRUE(hid::setFeature(keyboard, keyboardCommand.data(), keyboardCommand.size()));
}

TEST_F(Simulator, UnplugDuringATransferAndReplug)
{
    hid::Device* command = openWith("pid_002e&mi_01&col01");
    ASSERT_TRUE(command);
    const std::string path = pathWith("pid_002e&mi_01&col01");
    const Bytes sent = report({0x05, 0x80}, 8);
    sim::unplugDuring(sim::Call::GetFeature, 1, kMouse);
    ASSERT_TRUE(hid::setFeature(command, sent.data(), sent.size()));
    uint8_t answer[8] = {0x05};
    EXPECT_FALSE(hid::getFeature(command, answer, sizeof answer));
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    EXPECT_FALSE(hid::setFeature(command, sent.data(), sent.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    EXPECT_EQ(pathWith("pid_002e"), "");
    EXPECT_EQ(hid::open(path, 0), nullptr);
    EXPECT_EQ(hid::lastError(), hid::kErrorFileNotFound);

    sim::replug(kMouse);
    EXPECT_EQ(pathWith("pid_002e&mi_01&col01"), path) << "the same path after a re-plug";
    EXPECT_FALSE(hid::setFeature(command, sent.data(), sent.size())) << "a handle from before stays dead";
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    hid::Device* again = openWith("pid_002e&mi_01&col01");
    EXPECT_TRUE(hid::setFeature(again, sent.data(), sent.size()));
}

TEST(SimulatorLoadTest, BadScenarioLeavesNoDevices)
{
    std::string error;
    EXPECT_EQ(sim::load(R"({"hid":[{"vendor":"12345"}]})", &error), -1);
    EXPECT_NE(error.find("vendor"), std::string::npos) << error;
    EXPECT_TRUE(hid::enumerate().empty());
    // A descriptor the parser cannot use gives a device without collections.
    EXPECT_EQ(sim::load(R"({"hid":[{"interfaces":[{"descriptor":"a101"}]}]})"), 1);
    EXPECT_TRUE(hid::enumerate().empty());
    sim::uninstall();
}

}  // namespace
}  // namespace hidtest
