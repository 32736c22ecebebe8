// The real program on a scenario, headless: the device list, a configuration
// change made in the page that reaches the device library's journal and comes
// back to the page, and a second instance that hands over.
#include "program_fixture.h"

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","bluetooth":"5.0",
   "serial":"MS1","battery":76,"status":1},
  {"path":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#k1"},
  )" + kPropertyKeyboard + "]}";

class ProgramRunTest : public ProgramTest {
protected:
    ProgramRunTest() : ProgramTest(kScenario) {}
};

TEST_F(ProgramRunTest, PageListsDevicesChangesLightingAndSecondInstanceHandsOver)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));

    // The device list: the scenario's records under their keys, in key order.
    const QString list = pageCommand(page, "GetDevicesList");
    EXPECT_EQ(list,
              QString(R"([{"DevicePath":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#k1","Version":"0c458075"},)"
                      R"({"Battery":"100","BluetoothVersion":"","ConnectStatus":"1",)"
                      R"("DevicePath":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","LastVersionNum":"05",)"
                      R"("ProfileCount":"4","Sn":"KB1","Version":"QWT-GKC-V1.1.1"},)"
                      R"({"Battery":"76","BluetoothVersion":"5.0","ConnectStatus":"1",)"
                      R"("DevicePath":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","LastVersionNum":"12",)"
                      R"("ProfileCount":"4","Sn":"MS1","Version":"QWT-GMC-V1.1.0"}])"));

    // A lighting change made in the page for a property device: written
    // through the device library, then echoed to the page's "OnNotifySaveXml"
    // function, which confirms it next to the control.
    const QString keyboard = "document.querySelector('.device-item[data-key=\"QWT-GKC-V1.1.1\"]')";
    ASSERT_EQ(waitInPage(page, "!!" + keyboard, "document.getElementById('device-list').textContent", 30000), "true");
    page.evaluate(keyboard + ".click(); 'chosen'", QDeadlineTimer(10000));
    const QString chosen = waitInPage(page, "document.getElementById('device-name').textContent === 'TM452P'"
                                            " && !!document.getElementById('light-LightRGB')",
                                      "document.getElementById('panel').textContent", 30000);
    ASSERT_EQ(chosen, "true") << chosen.toStdString();
    page.evaluate(R"((function () {
            var colour = document.getElementById('light-LightRGB');
            colour.value = '#12ab34';
            colour.dispatchEvent(new Event('change', {bubbles: true}));
        })())", QDeadlineTimer(10000));
    EXPECT_EQ(waitInPage(page, "document.getElementById('light-LightRGB-state').dataset.state === 'done'",
                         "document.getElementById('light-LightRGB-state').textContent"),
              "true");
    EXPECT_TRUE(journal().contains(
        R"({"entry":"dcWriteProperty","path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","index":166,"length":3,"data":"12ab34"})"))
        << journal().toStdString();

    // A second instance asks the first to show itself and leaves.
    start(second_, false);
    ASSERT_TRUE(second_.waitForFinished(30000)) << "the second instance did not end";
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0);
    const QString secondOutput = QString::fromUtf8(second_.readAll());
    EXPECT_TRUE(secondOutput.contains("show command response received")) << secondOutput.toStdString();
    EXPECT_EQ(first_.state(), QProcess::Running);
}

}  // namespace
