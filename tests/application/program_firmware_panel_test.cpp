// The firmware panel as a user meets it in the real program, with the RGB
// keyboard and the wireless mouse beside a mouse that takes updates: only
// that mouse is offered and nothing is chosen, the panel names the update
// folder and offers its images (not its other files), and the update starts
// only once device, firmware and image were confirmed; it then runs to its
// end and uses the image up. An update folder the user cannot write into is
// named as such.
#include "firmware_image_writer.h"
#include "program_fixture.h"

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","serial":"MS1",
   "battery":76,"status":1}
], "hid":[{"model":"rgb-keyboard"},{"model":"wireless-mouse"}]})";

class ProgramFirmwarePanelTest : public ProgramTest {
protected:
    ProgramFirmwarePanelTest() : ProgramTest(kScenario) {}
};

TEST_F(ProgramFirmwarePanelTest, OnlyAnUpdatableDeviceIsOfferedAndTheUpdateStartsOnceConfirmed)
{
    ASSERT_TRUE(usePrivateAppFolder());
    const QString update = appFolder() + "/update";
    ASSERT_TRUE(QDir().mkpath(update));
    const QString image = update + "/demo-firmware.bin";
    ASSERT_TRUE(QFile::copy(RAVELIN_BINARY_DIR "/demo/demo-firmware.bin", image)) << "no demo image: build demo_files";
    const QByteArray imageBytes = fileBytes(image);
    QFile other(update + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("not an image") > 0);
    other.close();

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 3",
                         "document.getElementById('device-list').textContent", 40000),
              "true");
    act(page, "document.getElementById('panel-firmware').click();");
    const QString options = "Array.from(document.querySelectorAll('#%1 option')).map(o => o.value + '=' + o.textContent)"
                            ".join('; ')";
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('#firmware-image option').length === 2 && "
                                   + options.arg("firmware-device") + " + ' | ' + " + options.arg("firmware-image")
                                   + " + ' | ' + document.getElementById('firmware-start').disabled",
                         "document.getElementById('panel').textContent"),
              "=Choose a device; QWT-GMC-V1.1.0=T456 · firmware QWT-GMC-V1.1.0, version 12 | "
              "=Choose an image; demo-firmware.bin=demo-firmware.bin | true");
    EXPECT_EQ(page.evaluate("document.getElementById('firmware-folder').textContent", QDeadlineTimer(5000)).toString(),
              QString("Images are taken from the update folder %1. An update removes its image from there.")
                  .arg(update));
    // "Look again" is drawn as the window's other buttons are.
    EXPECT_EQ(page.evaluate("[document.getElementById('firmware-images-refresh'), "
                            "document.getElementById('panel-firmware')].map(function (b) {"
                            "  var s = getComputedStyle(b); return s.backgroundColor + ' ' + s.borderTopColor; })"
                            ".reduce(function (a, b) { return a === b ? 'alike' : a + ' | ' + b; })",
                            QDeadlineTimer(5000)).toString(),
              "alike");

    // Chosen, the update asks first; cancelled, nothing reaches the device.
    act(page, R"(
        var choose = function (id, value) {
            var s = document.getElementById(id);
            s.value = value;
            s.dispatchEvent(new Event('change', {bubbles: true}));
        };
        choose('firmware-device', 'QWT-GMC-V1.1.0');
        choose('firmware-image', 'demo-firmware.bin');
        document.getElementById('firmware-start').click();)");
    EXPECT_EQ(page.evaluate("document.getElementById('firmware-confirm-text').textContent", QDeadlineTimer(5000))
                  .toString(),
              QString("Update the T456 (firmware QWT-GMC-V1.1.0, version 12) with “demo-firmware.bin” from %1? The "
                      "device restarts into its boot loader, the image is removed from the update folder once it is "
                      "read, and the update takes some half a minute: keep the device plugged in until it ends.")
                  .arg(update));
    act(page, "document.getElementById('firmware-confirm-cancel').click();");
    EXPECT_EQ(page.evaluate("document.getElementById('firmware-confirm').hidden + ' ' + "
                            "document.getElementById('firmware-state').dataset.phase",
                            QDeadlineTimer(5000)).toString(),
              "true idle");
    // Handled after the panel's requests: had the cancelled update started,
    // the library would have been asked into the boot loader by now.
    EXPECT_TRUE(request(page, {{"FuncName", "GetFirmwareImages"}}).startsWith("success "));
    EXPECT_TRUE(QFile::exists(image)) << "the cancelled update took the image";

    act(page, R"(
        document.getElementById('firmware-start').click();
        document.getElementById('firmware-confirm-start').click();)");
    EXPECT_EQ(page.evaluate("document.getElementById('firmware-start').disabled", QDeadlineTimer(5000)).toBool(), true)
        << "a second update could be started";

    // The update pauses as a device needs it: some 33 s.
    const QString state = "document.getElementById('firmware-state')";
    EXPECT_EQ(waitInPage(page, state + ".dataset.phase !== 'running' && " + state + ".dataset.phase + ' ' + "
                                   + state + ".textContent + ' ' + document.querySelector('.firmware-panel progress').value",
                         state + ".dataset.phase + ' ' + " + state + ".textContent", 120000),
              "done The firmware was updated. 100");
    QByteArray written;
    for (const QString& line : journal().split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject call = QJsonDocument::fromJson(line.toUtf8()).object();
        if (call.value("entry") == "dcWriteRom")
            written += QByteArray::fromHex(call.value("data").toString().toLatin1());
    }
    EXPECT_EQ(written, firmware_image::deviceData(imageBytes)) << "the mouse got another image than the demo's";
    EXPECT_FALSE(QFile::exists(image)) << "the image stays in the update folder";
    // The used-up image is no longer offered.
    EXPECT_EQ(waitInPage(page, "document.querySelectorAll('#firmware-image option').length === 1 && "
                               "document.getElementById('firmware-folder').textContent",
                         options.arg("firmware-image")),
              QString("The update folder %1 holds no firmware image: put one there and look again.").arg(update));

    // Where the user cannot write into the update folder (here a file stands
    // in its place, which not even the root user writes into), the panel
    // says so and what to do instead.
    ASSERT_TRUE(QDir(update).removeRecursively());
    QFile inPlace(update);
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly));
    inPlace.close();
    act(page, "document.getElementById('firmware-images-refresh').click();");
    EXPECT_EQ(waitInPage(page, "/cannot put one there/.test(document.getElementById('firmware-folder').textContent) && "
                               "document.getElementById('firmware-folder').textContent",
                         "document.getElementById('firmware-folder').textContent"),
              QString("The update folder %1 holds no firmware image, and you cannot put one there: you may not write "
                      "to it. To update firmware, install Ravelin under a prefix of your own (cmake --install build "
                      "--prefix ~/.local) and put the image into that copy’s update folder.")
                  .arg(update));
}

}  // namespace
