// The page's files-and-updates roads as a user takes them in the real program,
// through the page's own controls (the firmware panel has a file of its own,
// program_firmware_panel_test.cpp): a macro saved to a file from the macro
// editor and loaded back, a profile saved and loaded back onto the mouse, the
// demo's update package downloaded from its link and, once the user agreed
// to the program's end, installed; a keypad key
// given to a button reaching the mouse; and the mouse reset to its factory
// settings.
#include "features/macro_profile_file.h"
#include "program_fixture.h"

#include <QRegularExpression>

namespace {

// The path is escaped twice over: the raw string keeps the backslashes as written, and the JSON
// parser then halves them, so four become two. The device is therefore known by exactly the text
// in kMousePath below, and the two must be changed together.
const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","serial":"MS1",
   "battery":76,"status":1}
]})";
const QString kMousePath = QStringLiteral(R"(\\?\hid#vid_276d&pid_2238&mi_01&col02#m1)");

// Each test starts the program through startWithMouse and works on the one mouse of the scenario.
// Property writes are looked up by kMousePath, so a second device would not be counted in them.
class ProgramPanelsTest : public ProgramTest {
protected:
    ProgramPanelsTest() : ProgramTest(kScenario) {}

    // Starts the program and waits until the mouse's panel shows.
    ::testing::AssertionResult startWithMouse(DevToolsClient& page)
    {
        // A failed start is handed on as it is, so the test's ASSERT_TRUE prints its reason
        // instead of a later complaint about the panel.
        if (const ::testing::AssertionResult started = startAndConnect(page); !started)
            return started;
        // The double negation turns the found element into a plain true. Without it the condition
        // would end in an element rather than a boolean, and the comparison with "true" below
        // could not hold.
        const QString shown = waitInPage(page, "document.getElementById('device-name') && "
                                               "document.getElementById('device-name').textContent === 'T456' && "
                                               "!!document.getElementById('tab-buttons')",
                                         "document.getElementById('panel').textContent", 40000);
        if (shown != "true")
            return ::testing::AssertionFailure() << "the mouse's panel did not show: " << shown.toStdString();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ProgramPanelsTest, MacroEditorSavesAMacroFileAndLoadsItBackIntoTheLibrary)
{
    const QString files = dir_.filePath("files");
    ASSERT_TRUE(QDir().mkpath(files));
    // One answer for each dialog, in the order they open. The save gets a name without an
    // extension and the file appears as Copy.macro; the load is then given that full name.
    answerFileDialogs({files + "/Copy", files + "/Copy.macro"});

    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    // Adding one key records two events, its press and its release, which is why the file below
    // holds a keyDown and a keyUp for C. Only the file button is clicked, not macro-save, so
    // nothing has been put in the library yet.
    act(page, R"(
        document.getElementById('tab-macros').click();
        document.getElementById('macro-add-key').value = 'C';
        document.getElementById('macro-add').click();
        document.getElementById('macro-name').value = 'Copy';
        document.getElementById('macro-file-save').click();)");
    EXPECT_EQ(stateOnce(page, "macro-file-state", "done"), "Macro file saved.");
    // The read yields an optional, and an empty one never equals a string, so a missing or
    // unreadable file fails here too.
    EXPECT_EQ(macro_profile_file::read(files + "/Copy.macro"),
              QString(R"({"name":"Copy","events":[{"type":"keyDown","key":"C"},{"type":"keyUp","key":"C"}]})"));

    act(page, "document.getElementById('macro-file-load').click();");
    // Slot 1 is expected because the library is still empty: the macro has so far gone to the file
    // alone.
    EXPECT_EQ(stateOnce(page, "macro-file-state", "done"), "“Copy” loaded into slot 1.");
    EXPECT_EQ(page.evaluate("document.getElementById('macro-slot-1').textContent + ' | ' + "
                            "Array.from(document.querySelectorAll('#macro-events li')).map(e => e.title).join('; ')",
                            QDeadlineTimer(5000)).toString(),
              "1. Copy · 2 events | Press C; Release C");
}

// A macro that a button plays is edited in the library: the button still
// names it, says that it changed since it was sent and sends it again; a
// rename shows on the button at once.
TEST_F(ProgramPanelsTest, AnEditedMacroKeepsItsNameOnItsButtonAndIsSentAgain)
{
    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    act(page, R"(
        document.getElementById('tab-macros').click();
        ['H', 'I'].forEach(function (key) {
            document.getElementById('macro-add-key').value = key;
            document.getElementById('macro-add').click();
        });
        document.getElementById('macro-name').value = 'Say hello';
        document.getElementById('macro-save').click();
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button3').click();
        document.getElementById('assign-kind-macro').click();
        document.getElementById('assign-macro').value = '1';
        document.getElementById('assign-apply').click();)");
    // The expressions below are evaluated once and do not wait, so the confirmation has to be in
    // first.
    expectConfirmed(page, "assign-state");
    // Yields three parts: the assignment's text, whether the button carries the stale mark, and
    // whether the resend notice is hidden. An up-to-date macro reads "false | true", a changed one
    // "true | false".
    const QString button = "document.querySelector('#pick-Button3 .pick-assignment').textContent + ' | ' + "
                           "!!document.querySelector('#pick-Button3 .pick-stale') + ' | ' + "
                           "document.getElementById('assign-stale').hidden";
    EXPECT_EQ(page.evaluate(button, QDeadlineTimer(5000)).toString(), "Macro “Say hello” | false | true");

    // Event 4 is the release of I, so three events stay. The slot is clicked first to bring the
    // saved macro into the editor; the save then goes back to the same slot.
    act(page, R"(
        document.getElementById('tab-macros').click();
        document.getElementById('macro-slot-1').click();
        document.querySelector('[aria-label="Remove event 4"]').click();
        document.getElementById('macro-save').click();)");
    // The page counts buttons from one and the element ids from zero: pick-Button3 is "Button 4"
    // in the text.
    EXPECT_EQ(page.evaluate("document.getElementById('macro-state').textContent", QDeadlineTimer(5000)).toString(),
              "Saved in slot 1. Button 4 of the T456 plays the macro as it was before: the Buttons section of the "
              "T456 offers to send it again.");
    act(page, "document.getElementById('tab-buttons').click();");
    // textContent joins the notice and its button's label without a space, hence "ones.Send" in
    // the expected text.
    EXPECT_EQ(page.evaluate(button + " + ' | ' + document.getElementById('assign-stale').textContent",
                            QDeadlineTimer(5000)).toString(),
              "Macro “Say hello” | true | false | Button 4 plays a macro changed since it was sent: the device plays "
              "the old events until it gets the new ones.Send it as it is now");

    act(page, "document.getElementById('assign-resend-all').click();");
    expectConfirmed(page, "assign-state");
    EXPECT_EQ(page.evaluate(button, QDeadlineTimer(5000)).toString(), "Macro “Say hello” | false | true");
    // Property 14 is Button3's record. Two writes are expected, the assignment and the resend:
    // saving the edited macro must not write to the mouse by itself. The count is asserted because
    // both entries are indexed below.
    const QStringList writes = propertyWrites(kMousePath, 14);
    ASSERT_EQ(writes.size(), 2);
    // Four events, then three: the macro's item count in the key record.
    EXPECT_EQ(writes[0].mid(22, 8), "04b50c00");
    // Two hex digits make a byte, so position 22 is byte 11 of the record. The third byte from
    // there is the count, three for each event: 0c is 12 for four events, 09 is 9 for three.
    EXPECT_EQ(writes[1].mid(22, 8), "04b50900");

    // A rename is the same macro: the button shows the new name at once.
    act(page, R"(
        document.getElementById('tab-macros').click();
        document.getElementById('macro-slot-1').click();
        document.getElementById('macro-name').value = 'Greet';
        document.getElementById('macro-save').click();
        document.getElementById('tab-buttons').click();)");
    EXPECT_EQ(page.evaluate(button, QDeadlineTimer(5000)).toString(), "Macro “Greet” | false | true");
}

TEST_F(ProgramPanelsTest, AProfileBroughtBackSendsWhatChangedSinceAndACancelledDialogLeavesNoWait)
{
    const QString files = dir_.filePath("files");
    ASSERT_TRUE(QDir().mkpath(files));
    // Three dialogs open in this test: the load that is cancelled, the save, and the load that
    // succeeds. The answers must stay in that order.
    answerFileDialogs({"", files + "/evening", files + "/evening.profile"});

    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    // A cancelled dialog answers nothing: the user stops waiting.
    act(page, "document.getElementById('profile-load').click();");
    EXPECT_EQ(stateOnce(page, "profile-state", "pending"), "Waiting for the file dialog…");
    act(page, "document.getElementById('profile-state-stop').click();");
    // Stopping leaves the state and the text empty and hides the stop button again. A state
    // attribute that was removed instead would read "undefined" and fail.
    EXPECT_EQ(page.evaluate("var s = document.getElementById('profile-state'); "
                            "s.dataset.state + '|' + s.textContent + '|' + document.getElementById('profile-state-stop').hidden",
                            QDeadlineTimer(5000)).toString(),
              "||true");

    // Setting a value from script fires no event, so the change event is sent by hand. Waiting for
    // the confirmation keeps one rate's write from overlapping the next step.
    const auto setRate = [&page](const char* rate) {
        act(page, QString(R"(
            document.getElementById('tab-performance').click();
            var rate = document.getElementById('report-rate');
            rate.value = '%1';
            rate.dispatchEvent(new Event('change', {bubbles: true}));)").arg(rate));
        expectConfirmed(page, "report-rate-state");
    };
    setRate("500");
    act(page, "document.getElementById('profile-save').click();");
    EXPECT_EQ(stateOnce(page, "profile-state", "done"), "Profile saved.");
    // A failed read becomes an empty text and then an empty object, so the checks below fail with
    // a message instead of the test crashing.
    const QJsonObject saved =
        QJsonDocument::fromJson(macro_profile_file::read(files + "/evening.profile").value_or(QString()).toUtf8()).object();
    EXPECT_EQ(saved.value("model").toString(), "T456");
    // The part [^>]* cannot cross the end of a tag, so the name and the value have to stand in the
    // same element.
    EXPECT_TRUE(saved.value("configuration").toString().contains(QRegularExpression(R"(name="Reportrate"[^>]* value="500")")))
        << qPrintable(saved.value("configuration").toString());

    // Moves the mouse away from the saved rate. The profile then differs from it in one setting,
    // which gives the "1 of 1" below.
    setRate("125");
    act(page, "document.getElementById('profile-load').click();");
    EXPECT_EQ(stateOnce(page, "profile-state", "done"), "Profile “T456” loaded: 1 of 1 settings confirmed.");
    EXPECT_EQ(page.evaluate("document.getElementById('report-rate').value", QDeadlineTimer(5000)).toString(), "500");
    // The writes are 500, 125 and then 500 again from the profile. Comparing the third with the
    // first proves the value came back without spelling out how a rate is encoded.
    const QStringList rates = propertyWrites(kMousePath, 178);
    ASSERT_EQ(rates.size(), 3);
    EXPECT_EQ(rates[2], rates[0]) << "the profile's report rate did not reach the mouse";
}

TEST_F(ProgramPanelsTest, DemoPackageDownloadedFromItsLinkIsInstalled)
{
    // Done before the start, so that the download and the unpacked package land in this test's own
    // folder.
    ASSERT_TRUE(usePrivateAppFolder());
    // Not a first run: the program ends without starting itself again.
    ASSERT_TRUE(QDir(dir_.filePath("cache")).mkpath("rvl"));

    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    act(page, R"(
        document.getElementById('panel-updates').click();
        document.getElementById('offer-demo').click();)");
    // A script expression, pasted into the longer ones below. Until the entry exists it gives
    // null, and the && chain stops there instead of throwing, so the wait simply goes on.
    const QString item = "document.querySelector('.download[data-name=\"Ravelin_Setup_demo.pkg\"]')";
    EXPECT_EQ(waitInPage(page, item + " && " + item + ".querySelector('.progress').dataset.state === 'done' && "
                                   + item + ".querySelector('.progress-status').textContent + ' | ' + "
                                   + item + ".querySelector('.download-path').textContent",
                         "document.getElementById('downloads').textContent"),
              QString("Done · %1 bytes | %2/update/Ravelin_Setup_demo.pkg")
                  .arg(fileBytes(RAVELIN_BINARY_DIR "/demo/Ravelin_Setup_demo.pkg").size())
                  .arg(appFolder()));
    EXPECT_EQ(fileBytes(appFolder() + "/update/Ravelin_Setup_demo.pkg"),
              fileBytes(RAVELIN_BINARY_DIR "/demo/Ravelin_Setup_demo.pkg"));

    // Installing ends the program: the page says so, and what happens, first.
    act(page, item + ".querySelector('.primary').click();");
    EXPECT_EQ(waitInPage(page, item + ".querySelector('.update-confirm span').textContent",
                         item + ".textContent"),
              "Install the update? Ravelin closes for it: the package is unpacked into the update folder, the updater "
              "is started, and Ravelin ends. The updater is not part of this build: unless one was put beside "
              "Ravelin, the unpacked files just stay in the update folder.");
    // A wait of 0 ms returns at once, and false means the program is still running: the first
    // click only brought up the question.
    EXPECT_FALSE(first_.waitForFinished(0)) << "the program ended before the user agreed";
    act(page, item + ".querySelector('.update-confirm .danger').click();");
    ASSERT_TRUE(first_.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(first_.exitCode(), 0);
    // The readme exists in the update folder only once the package is unpacked; the download alone
    // puts just the .pkg file there.
    EXPECT_EQ(fileBytes(appFolder() + "/update/readme.txt"),
              fileBytes(RAVELIN_SOURCE_DIR "/resources/demo/update-package/readme.txt"))
        << "the package was not unpacked";
}

TEST_F(ProgramPanelsTest, AKeypadKeyGivenToAButtonReachesTheMouse)
{
    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    // Button4 is written as property 15, one above Button3's 14. In the record expected below,
    // byte 11 is 02 and byte 12 is the key's code, 5f.
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button4').click();
        document.getElementById('assign-kind-keys').click();
        document.getElementById('assign-key').value = 'Num 7';
        document.getElementById('assign-apply').click();)");
    expectConfirmed(page, "assign-state");
    // The key's code 5F of the key table, in a key record without modifiers.
    EXPECT_EQ(propertyWrites(kMousePath, 15), QStringList{"0100000000000000000000025f0000"});
    EXPECT_EQ(page.evaluate("document.querySelector('#pick-Button4 .pick-assignment').textContent",
                            QDeadlineTimer(5000)).toString(),
              "Num 7");
}

TEST_F(ProgramPanelsTest, ResetToFactorySettingsRedrawsThePanelAndSaysItIsDone)
{
    DevToolsClient page;
    ASSERT_TRUE(startWithMouse(page));
    // The value is first moved to 3200 and confirmed, so the 2000 read after the reset can only
    // come from the reset.
    act(page, R"(
        document.getElementById('tab-performance').click();
        var x = document.getElementById('dpi-1-x');
        x.value = '3200';
        x.dispatchEvent(new Event('change', {bubbles: true}));)");
    expectConfirmed(page, "dpi-1-state");
    act(page, R"(
        document.getElementById('device-reset').click();
        document.getElementById('device-reset-confirm').click();)");
    // The new panel shows the factory settings on the tab the user was on.
    EXPECT_EQ(stateOnce(page, "device-reset-state", "done"), "Reset done");
    EXPECT_EQ(page.evaluate("document.getElementById('dpi-1-x').value", QDeadlineTimer(5000)).toString(), "2000");
    // The journal is JSON text, in which each backslash of the path is doubled. The replacement
    // works in place, so it is made on a copy of the constant.
    EXPECT_TRUE(journal().contains(R"("entry":"Reset","path":")" + QString(kMousePath).replace("\\", "\\\\")
                                   + R"(","mode":2)"))
        << qPrintable(journal());
}

}  // namespace
