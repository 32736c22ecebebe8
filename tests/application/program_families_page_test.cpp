// The demo's keyboards and mice of the other families as a user configures
// them in the real program, through the page's own controls: a VDR
// keyboard's lighting mode and key colours, a PZO mouse's button in its
// second profile, keys of the 0C45:8075 keyboard and its macro memory. The
// device library's journal shows what each reached, the page shows a change
// confirmed where the device answers and sent where it cannot. Then the screen of a keyboard
// that has one: a picture picked through the program's dialog, shown, and
// refused plainly when there is no image converter; and the machine's
// figures.
#include "program_fixture.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

// The demo devices, by what their paths hold.
const char* const kVdr = "vid_1956&pid_3016";
const char* const kPzo = "vid_276d&pid_2239";
const char* const kHfd = "vid_0c45&pid_8075";
const char* const kScreenKeyboard = "vid_1956&pid_3020";

class ProgramFamiliesPageTest : public ProgramTest {
protected:
    ProgramFamiliesPageTest() : ProgramTest(demoScenario()) {}

    // Chooses a device in the list and opens one tab of its panel.
    ::testing::AssertionResult openTab(DevToolsClient& page, const QString& key, const QString& model,
                                       const QString& tab)
    {
        if (const ::testing::AssertionResult chosen =
                chooseDevice(page, key, model, QString("!!document.getElementById('tab-%1')").arg(tab));
            !chosen)
            return chosen;
        act(page, QString("document.getElementById('tab-%1').click();").arg(tab));
        return ::testing::AssertionSuccess();
    }

    // The data of each write of one property, in order.
    QStringList writes(const QString& entry, const QString& device, int index) const
    {
        QStringList out;
        for (const QJsonObject& call : journalCalls(entry, device))
            if (call.value("index").toInt() == index)
                out << call.value("data").toString();
        return out;
    }

    // What read gives once it gives anything (10 s at most): a device that
    // never answers shows "sent" as the request leaves, before the engine has
    // written it to the device.
    static QStringList onceThere(const std::function<QStringList()>& read)
    {
        QDeadlineTimer deadline(10000);
        QStringList out = read();
        while (out.isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(20);
            out = read();
        }
        return out;
    }

    // The images of the 0C45:8075 keyboard's transfers of that start record,
    // in order.
    QStringList images(int startIndex, int startByte) const
    {
        QStringList out;
        for (const QJsonObject& call : journalCalls("dcWriteStartTr", kHfd))
            if (call.value("startIndex").toInt(-1) == startIndex && call.value("startByte").toInt(-1) == startByte)
                out << call.value("image").toString();
        return out;
    }
};

// The four bytes of key rc of a key matrix image, as hex.
QString matrixEntry(const QString& image, int rc) { return image.mid(8 * rc, 8); }

TEST_F(ProgramFamiliesPageTest, EachFamilyIsConfiguredThroughThePage)
{
    ASSERT_FALSE(scenario_.isEmpty()) << "the demo scenario is not there";
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 8 && "
                               "document.querySelectorAll('.device-note').length + ' not configurable'",
                         "document.getElementById('device-list').textContent", 40000),
              "0 not configurable");

    // VDR: the keyboard switches its lighting mode without answering.
    ASSERT_TRUE(openTab(page, "VDR-ZKC-V1.1.0", "V647s", "light-modes"));
    act(page, "document.getElementById('light-mode-2').click();");
    EXPECT_EQ(stateOnce(page, "light-mode-state", "sent"), "Sent (the device does not answer)");
    EXPECT_EQ(onceThere([&] { return writes("dcWritePropertyForVDR", kVdr, 160); }), QStringList{"02"});
    // Its key colours go as the colour table of mode 100, which it echoes.
    ASSERT_TRUE(openTab(page, "VDR-ZKC-V1.1.0", "V647s", "key-colours"));
    act(page, R"(
        document.getElementById('colour-key-2').click();
        document.getElementById('key-colour').value = '#00ff80';
        document.getElementById('key-colour-apply').click();)");
    expectConfirmed(page, "key-colours-state");
    EXPECT_EQ(writes("dcWritePropertyForVDR", kVdr, 160), (QStringList{"02", "64"}));
    const QStringList table = writes("dcWritePropertyForVDR", kVdr, 100);
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].size(), 2 * 440);
    EXPECT_TRUE(table[0].startsWith("29ff0000" "3a00ff80")) << "Esc red, F1 the new colour: " << table[0].toStdString();

    // PZO: the middle click on button 2 of profile 2, property 12 + 6; the
    // mouse never answers.
    ASSERT_TRUE(openTab(page, "PZO-ZMC-V1.2.0", "PZ386K", "buttons"));
    act(page, R"(
        document.getElementById('profile-2').click();
        document.getElementById('pick-Button1').click();
        document.getElementById('assign-kind-function').click();
        document.getElementById('assign-function').value = '单击中键()';
        document.getElementById('assign-apply').click();)");
    EXPECT_EQ(stateOnce(page, "assign-state", "sent"), "Sent (the device does not answer)");
    EXPECT_EQ(onceThere([&] { return writes("dcWriteProperty", kPzo, 18); }), QStringList{"010000000000000000000001040000"});
    EXPECT_TRUE(writes("dcWriteProperty", kPzo, 12).isEmpty()) << "profile 1's button was written";
    EXPECT_EQ(page.evaluate("document.getElementById('profile-2').getAttribute('aria-pressed') + ' ' + "
                            "document.querySelector('#pick-Button1 .pick-assignment').textContent",
                            QDeadlineTimer(5000)).toString(),
              "true Middle click");

    // 0C45:8075: F1 becomes Ctrl + Shift + A; the keyboard takes the whole
    // key matrix and answers without the marks.
    ASSERT_TRUE(openTab(page, "0c458075", "Orbin", "buttons"));
    act(page, R"(
        document.getElementById('pick-Button1').click();
        document.getElementById('assign-kind-keys').click();
        document.getElementById('assign-mod-LCTRL').checked = true;
        document.getElementById('assign-mod-LSHIFT').checked = true;
        document.getElementById('assign-key').value = 'A';
        document.getElementById('assign-apply').click();)");
    expectConfirmed(page, "assign-state");
    QString matrix = images(17, 1).value(0);
    ASSERT_EQ(matrix.size(), 2 * 640) << matrix.toStdString();
    EXPECT_EQ(matrixEntry(matrix, 2), "02030400") << "F1";
    EXPECT_EQ(matrixEntry(matrix, 0), "02002900") << "Esc keeps its key";
    EXPECT_EQ(matrix.right(4), "aa55");

    // A macro recorded in the library, written into the keyboard's memory
    // (which does not answer), then played twice by F2.
    act(page, R"(
        document.getElementById('tab-macros').click();
        document.getElementById('macro-add-key').value = 'A';
        document.getElementById('macro-add').click();
        document.getElementById('macro-name').value = 'A';
        document.getElementById('macro-save').click();
        document.getElementById('macro-memory-write').click();)");
    EXPECT_EQ(stateOnce(page, "macro-memory-state", "sent"), "Written (the keyboard does not answer).");
    const QString memory = "90010000" + QString(2 * 396, '0') + "0200000000000000" + "000004b000000430" +
                           QString(2 * 32, '0') + QString(2 * 62, '0') + "aa55";
    EXPECT_EQ(onceThere([&] { return images(21, 0); }), QStringList{memory});
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button2').click();
        document.getElementById('assign-kind-macro').click();
        document.getElementById('assign-macro').value = '1';
        document.getElementById('assign-repeat').value = '2';
        document.getElementById('assign-apply').click();)");
    expectConfirmed(page, "assign-state");
    // The memory once more, as the key's macro number needs it, then the matrix.
    EXPECT_EQ(images(21, 0), (QStringList{memory, memory}));
    ASSERT_EQ(images(17, 1).size(), 2);
    matrix = images(17, 1).value(1);
    EXPECT_EQ(matrixEntry(matrix, 3), "06000102") << "F2 plays macro 0 twice";
    EXPECT_EQ(matrixEntry(matrix, 2), "02030400") << "F1 keeps its combination";
    EXPECT_EQ(page.evaluate("['Button1', 'Button2'].map(b => document.getElementById('pick-' + b).title).join(', ') "
                            "+ ' | ' + document.getElementById('assign-heading').textContent",
                            QDeadlineTimer(5000)).toString(),
              "Key “F1”: Ctrl + Shift + A, Key “F2”: Macro “A” × 2 | Key “F2”");

    // Nothing the page sent is left waiting or went unanswered, and no
    // section of these devices failed to show.
    EXPECT_EQ(waitInPage(page, "Array.from(document.querySelectorAll('#activity-list .change-state')).every("
                               "e => e.dataset.state === 'done' || e.dataset.state === 'sent') && 'all'",
                         "document.getElementById('activity-list').textContent"),
              "all");
    EXPECT_EQ(page.evaluate("document.getElementById('notices').textContent", QDeadlineTimer(5000)).toString(), "");
}

// Where the page draws keys of a keyboard, by the element ids of Num 7,
// Num 4, Num 1, Num 0, A, Space, Enter, Backspace and the left Shift (their
// places in every demo template): the checks that fail, '' when none does.
QString keyboardDrawingFaults(DevToolsClient& page, const QString& prefix, const QStringList& ids)
{
    return page.evaluate(QString(R"((function () {
            var ids = %1.map(function (id) { return %2 + id; });
            var r = ids.map(function (id) { return document.getElementById(id).getBoundingClientRect(); });
            var num7 = r[0], num4 = r[1], num1 = r[2], num0 = r[3], a = r[4], space = r[5];
            var faults = [];
            if (!(num7.left === num1.left && num4.left === num1.left && num0.left === num1.left))
                faults.push('the keypad is no column: ' + [num7.left, num4.left, num1.left, num0.left]);
            if (!(num7.top < num4.top && num4.top < num1.top && num1.top < num0.top))
                faults.push('the keypad rows are out of order');
            if (!(num0.width > 2 * num1.width))
                faults.push('Num 0 is not two keys wide: ' + num0.width + ' against ' + num1.width);
            if (!(space.width > 4 * a.width))
                faults.push('Space is narrow: ' + space.width);
            r.slice(6).forEach(function (wide, i) {
                if (!(wide.width > 1.2 * a.width))
                    faults.push(ids[6 + i] + ' is no wider than a letter: ' + wide.width);
            });
            return faults.join('; ');
        })())").arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)),
                     jsText(prefix)),
                         QDeadlineTimer(5000))
        .toString();
}

TEST_F(ProgramFamiliesPageTest, EveryKeyboardIsDrawnAsItIsBuiltAndItsKeysShowTheirColours)
{
    ASSERT_FALSE(scenario_.isEmpty()) << "the demo scenario is not there";
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const struct {
        const char* key;
        const char* model;
        bool keyColours;
    } keyboards[] = {
        {"QWT-GKC-V1.1.1", "TM452P", false}, {"VDR-ZKC-V1.1.0", "V647s", true}, {"WFA-DKC-V1.1.0", "RT38", false},
        {"0c458075", "Orbin", true},        {"05AC024F", "XJTX3641", true},
    };
    for (const auto& k : keyboards) {
        ASSERT_TRUE(openTab(page, k.key, k.model, "buttons"));
        EXPECT_EQ(keyboardDrawingFaults(page, "pick-", {"Button54", "Button71", "Button87", "Button102", "Button59",
                                                        "Button94", "Button70", "Button29", "Button74"}),
                  QString())
            << k.model << " buttons";
        if (!k.keyColours)
            continue;
        ASSERT_TRUE(openTab(page, k.key, k.model, "key-colours"));
        EXPECT_EQ(keyboardDrawingFaults(page, "colour-key-", {"59", "79", "99", "118", "64", "108", "75", "34", "84"}),
                  QString())
            << k.model << " key colours";
    }

    // A key shows its colour as its fill, its label black on a light colour
    // and white on a dark one.
    ASSERT_TRUE(openTab(page, "VDR-ZKC-V1.1.0", "V647s", "key-colours"));
    act(page, R"(
        document.getElementById('colour-key-3').click();
        document.getElementById('key-colour').value = '#1040ff';
        document.getElementById('key-colour-apply').click();)");
    expectConfirmed(page, "key-colours-state");
    EXPECT_EQ(page.evaluate("[0, 3].map(function (rc) { var s = getComputedStyle(document.getElementById('colour-key-' + rc));"
                            " return s.backgroundColor + ' ' + s.color; }).join(', ')",
                            QDeadlineTimer(5000))
                  .toString(),
              "rgb(255, 0, 0) rgb(0, 0, 0), rgb(16, 64, 255) rgb(255, 255, 255)");
}

TEST_F(ProgramFamiliesPageTest, ScreenPictureIsPickedAndShownAndTheFiguresAreRead)
{
    ASSERT_TRUE(usePrivateAppFolder());
    ASSERT_TRUE(QDir(appFolder()).mkpath("screen"));
    QImage picked(320, 172, QImage::Format_RGB32);
    picked.fill(qRgb(0, 120, 255));
    ASSERT_TRUE(picked.save(dir_.filePath("picked.png")));
    answerFileDialogs({dir_.filePath("picked.png")});

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(openTab(page, "WFA-DKC-V1.1.0", "RT38", "screen"));
    act(page, "document.getElementById('screen-choose').click();");
    EXPECT_EQ(stateOnce(page, "screen-choose-state", "done"), "Picture chosen.");
    const QString name = page.evaluate("document.getElementById('screen-name').textContent", QDeadlineTimer(5000))
                             .toString()
                             .remove("Chosen: ");
    EXPECT_TRUE(QRegularExpression("^screen_[0-9]{1,3}\\.png$").match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(QFile::exists(appFolder() + "/screen/" + name));
    EXPECT_EQ(waitInPage(page, "document.getElementById('screen-picture').complete && "
                               "document.getElementById('screen-picture').naturalWidth + 'x' + "
                               "document.getElementById('screen-picture').naturalHeight",
                         "document.getElementById('screen-picture').src"),
              "320x172");

    // The program's folder has no converter: the page says so and sends nothing.
    act(page, "document.getElementById('screen-send').click();");
    EXPECT_EQ(stateOnce(page, "screen-state", "refused"),
              "Not sent: the program’s image converter did not run (it needs php and the converter script "
              "img_conv_core.php in the program’s folder).");
    EXPECT_TRUE(writes("dcWriteProperty", kScreenKeyboard, 10).isEmpty()) << "the screen was written";

    // The machine's figures, as two-decimal texts.
    act(page, "document.getElementById('panel-performance').click();");
    EXPECT_EQ(stateOnce(page, "performance-state", "done"), "Read every second while this panel is shown.");
    const QString figures = page.evaluate("document.getElementById('performance-clock').textContent + ' ' + "
                                          "document.getElementById('performance-memory').textContent",
                                          QDeadlineTimer(5000)).toString();
    EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{2} [0-9]+\\.[0-9]{2}$").match(figures).hasMatch())
        << figures.toStdString();
}

}  // namespace
