// The real program updates the firmware of a scenario device from an image in
// its update folder: the page sees every step up to "100", and the simulated
// device library received the file's image, chunk by chunk.
#include "firmware_image_writer.h"
#include "program_fixture.h"

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","serial":"MS1"}
]})";
// The ordinary literal and the scenario's JSON text, which sits in a raw string, both decode to
// \\?\hid#..., so the path compares equal to the one in the journal.
const QString kDevicePath = QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1");

class ProgramFirmwareTest : public ProgramTest {
protected:
    ProgramFirmwareTest() : ProgramTest(kScenario) {}
};

TEST_F(ProgramFirmwareTest, TheImageReachesTheDeviceAndThePageSeesEveryStep)
{
    // Comes before any use of appFolder(), which until then names the shared build folder; the
    // update removes its image, so it must work in the test's own.
    ASSERT_TRUE(usePrivateAppFolder());
    const QByteArray image = firmware_image::build(firmware_image::patternData(4100));
    const QString imagePath = appFolder() + "/update/demo-firmware.bin";
    ASSERT_TRUE(QDir().mkpath(appFolder() + "/update"));
    QFile file(imagePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    // Closing flushes the buffered bytes, since the program reads the file by its path from
    // another process.
    file.close();

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    // Must precede the update request: the page keeps only events that arrive after this call, so
    // the first steps would be lost.
    ASSERT_TRUE(spyOnPageEvents(page));
    ASSERT_TRUE(request(page, {{"FuncName", "GetDevicesList"}}).startsWith("success [")) << "no device list";
    page.evaluate(QString("ClientRequest({request: %1}), 'sent'")
                      .arg(jsText(R"({"FuncName":"ExecuteUpdateFirmware","Version":"QWT-GMC-V1.1.0",)"
                                  R"("FilePath":"demo-firmware.bin"})")),
                  QDeadlineTimer(10000));

    // The update pauses as a device needs it: some 33 s.
    const QStringList progress =
        waitForPageEvent(page, "RefreshUpdateState", "a === '[\"100\"]' || a === '[\"-1\"]'", 120000);
    // The list holds every event of that name in order, so a missing, repeated or extra step fails
    // here, as does a run ended by "-1" or the timeout.
    EXPECT_EQ(progress, (QStringList{R"(["20"])", R"(["40"])", R"(["60"])", R"(["70"])", R"(["80"])", R"(["100"])"}));
    EXPECT_FALSE(QFile::exists(imagePath)) << "the image file stays";

    // What the library was handed, rebuilt from its journal.
    QByteArray written;
    QStringList steps;
    for (const QString& line : journal().split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject call = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString entry = call.value("entry").toString();
        if (entry == "dcWriteRom") {
            const QByteArray chunk = QByteArray::fromHex(call.value("data").toString().toLatin1());
            // Compared before the chunk is appended: the first must start at 0 and, if it has n
            // bytes, the next at n, so gaps and overlaps both fail.
            EXPECT_EQ(call.value("offset").toInt(), written.size()) << "chunks out of order";
            EXPECT_EQ(call.value("length").toInt(), chunk.size());
            written += chunk;
        }
        // Writes are left out here, as their content is checked through written; a mode, where the
        // call has one, is appended, as in "Reset 1".
        if (entry == "Reset" || entry == "dcEraseRom" || entry == "FinishUpdateRom" || entry == "UpdateVersion")
            steps << entry + (call.contains("mode") ? " " + QString::number(call.value("mode").toInt()) : "");
        if (entry == "Reset") {
            EXPECT_EQ(call.value("path").toString(), kDevicePath);
        }
    }
    EXPECT_EQ(written, firmware_image::deviceData(image)) << "the device got another image than the file";
    EXPECT_EQ(steps, (QStringList{"Reset 1", "dcEraseRom", "FinishUpdateRom", "UpdateVersion 2", "Reset 2"}));
    EXPECT_EQ(first_.state(), QProcess::Running);
}

}  // namespace
