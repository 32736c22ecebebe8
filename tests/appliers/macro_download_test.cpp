// The macro memory of the 0C45:8075 keyboard: the table built from the
// page's macro list (byte for byte, and what is refused), and the download
// as "NoticeMacoModify" runs it, in its turn among the applier runs.
#include "applier_fixture.h"

#include "device_functions/appliers/macro_download.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

namespace {

const char* const kKey = "0c458075";

std::string zeros(int bytes) { return std::string(2 * bytes, '0'); }

// The page's list: one object per macro content.
QString macroList(const QStringList& contents)
{
    QJsonArray list;
    for (const QString& content : contents)
        list.append(QJsonObject{{"content", content}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QString events(const QString& event, int times)
{
    QString all;
    for (int i = 0; i < times; ++i)
        all += event;
    return all;
}

// The codes of a few keys, as the keyboard's table has them.
QString code(const QString& key)
{
    static const QMap<QString, QString> codes{{"A", "04"}, {"B", "05"}, {"LCTRL", "E0"}, {"LeftClick", "0x01,0x01"}};
    return codes.value(key);
}

// Offset table entries (16 bits, low byte first, then two 0 bytes), 0 up to 400 bytes.
std::string offsetTable(const std::vector<int>& offsets)
{
    std::string table;
    for (int offset : offsets) {
        char entry[9];
        std::snprintf(entry, sizeof entry, "%02x%02x0000", offset & 0xFF, offset >> 8);
        table += entry;
    }
    return table + zeros(400 - 4 * int(offsets.size()));
}

// The records, padded to a multiple of 64 bytes, and the trailer.
std::string afterTable(const std::string& records)
{
    const int bytes = 400 + int(records.size()) / 2;
    return records + zeros((64 - bytes % 64) % 64) + zeros(62) + "aa55";
}

const std::string kDownUpA = "0200000000000000" "000004b0" "00000430";

TEST(MacroTableTest, LaysOutOffsetsHeadersAndEventRecords)
{
    struct Case {
        const char* what;
        QStringList macros;
        std::string image;
    } cases[] = {
        {"one macro of A down and up: 512 bytes",
         {u8"键盘按下(A)键盘弹起(A)"},
         offsetTable({400}) + afterTable(kDownUpA)},
        {"no macro: the first entry only, padded to 448, the trailer", {}, offsetTable({400}) + afterTable("")},
        {"a delay of 300 ms, then two others",
         {u8"延迟(300)延迟(100)延迟(200)"},
         offsetTable({400}) + afterTable("0300000000000000" "2c010050" "64000050" "c8000050")},
        {"3 and 5 events: the second macro at 420",
         {events(u8"键盘按下(A)", 3), events(u8"键盘弹起(B)", 5)},
         offsetTable({400, 420}) + afterTable("0300000000000000" + std::string("000004b0000004b0000004b0") +
                                              "0500000000000000" + "00000530000005300000053000000530" + "00000530")},
        {"three macros: each entry where its record starts",
         {events(u8"键盘按下(A)", 1), events(u8"键盘按下(A)", 2), events(u8"键盘按下(A)", 3)},
         offsetTable({400, 412, 428}) +
             afterTable("0100000000000000000004b0" "0200000000000000000004b0000004b0"
                        "0300000000000000000004b0000004b0000004b0")},
        {"events without a record are not counted",
         {u8"键盘按下(A)点击(A)(B)键盘按下(Z)键盘按下(LeftClick)键盘弹起(A):1|2|3"},
         offsetTable({400}) + afterTable(kDownUpA)},
        {"Ctrl is the left-hand key, spaces are trimmed", {u8"键盘按下 ( Ctrl )"},
         offsetTable({400}) + afterTable("0100000000000000" "0000e0b0")},
        {"two empty macros",
         {"", ""},
         offsetTable({400, 408}) + afterTable("0000000000000000" "0000000000000000")},
    };
    for (const Case& c : cases) {
        const macro_table table = macro_table::build(macroList(c.macros), code);
        EXPECT_EQ(table.refusal, QString()) << c.what;
        EXPECT_EQ(table.image.toHex().toStdString(), c.image) << c.what;
    }
    EXPECT_EQ(macro_table::build(macroList({u8"键盘按下(A)键盘弹起(A)"}), code).image.size(), 512);
}

// A list the keyboard cannot hold as the page meant it is refused whole.
TEST(MacroTableTest, RefusesWhatHasNoForm)
{
    QStringList hundredAndOne;
    for (int i = 0; i < 101; ++i)
        hundredAndOne << u8"键盘按下(A)";
    QStringList past4095;  // macro 10 would start at 400 + 10 * (8 + 4 * 92) = 4160
    for (int i = 0; i < 11; ++i)
        past4095 << events(u8"键盘按下(A)", 92);
    struct Case {
        const char* what;
        QString list;
        const char* refusal;
    } cases[] = {
        {"not JSON", "[{", "the macro list is no JSON array"},
        {"no array", R"({"content":"x"})", "the macro list is no JSON array"},
        {"missing", "", "the macro list is no JSON array"},
        {"an element that is no object", R"([{"content":""},"x"])", "macro 1 is no object"},
        {"a content that is no text", R"([{"content":5}])", "macro 0 is no object"},
        {"101 macros", macroList(hundredAndOne), "101 macros, the keyboard holds 100"},
        {"922 events", macroList({events(u8"键盘按下(A)", 922)}), "macro 0 has 922 events, the keyboard holds 921"},
        {"a negative delay", macroList({u8"延迟(-1)"}), "macro 0: delay \"-1\" is no number"},
        {"a delay above 4095", macroList({u8"延迟(4096)"}), "macro 0: delay \"4096\""},
        {"a delay that is no number", macroList({u8"延迟(soon)"}), "macro 0: delay \"soon\""},
        {"a macro starting past 4095", macroList(past4095), "macro 10 would start at byte 4160"},
    };
    for (const Case& c : cases) {
        const macro_table table = macro_table::build(c.list, code);
        EXPECT_TRUE(table.image.isEmpty()) << c.what;
        EXPECT_TRUE(table.refusal.startsWith(QString::fromUtf8(c.refusal))) << c.what << ": " << table.refusal.toStdString();
    }
    const QString largest = macroList({events(u8"键盘按下(A)", 921), u8"延迟(4095)"});
    EXPECT_EQ(macro_table::build(largest, code).refusal, QString()) << "the limits themselves are allowed";
}

class MacroDownloadTest : public ApplierTest {};

// The download loads the keyboard's table itself ("Space" is a key of it
// only) and sends the table in its transfer.
TEST_F(MacroDownloadTest, WritesTheTableInItsTransfer)
{
    serve(kKey);
    handler->loadKeyTableDocument("D2.0");  // what a run for another device leaves
    handler->downloadMacros("0C458075", macroList({u8"键盘按下(Space)键盘弹起(Space)"}));

    EXPECT_EQ(library->image(21, 0x00), offsetTable({400}) + afterTable("0200000000000000" "00002cb0" "00002c30"));
    std::vector<std::string> expected{"dcWriteStartTr 21 9 " + zeros(9), "dcReadHFDData 21 1"};
    for (int block = 0; block < 8; ++block)
        expected.push_back("dcWriteHFDData 19 64");
    expected.push_back("dcWriteStartTr 2 0 [00]");
    expected.push_back("dcReadHFDData 2 1");
    std::vector<std::string> calls = library->calls();
    for (std::string& call : calls) {
        if (call.rfind("dcWriteHFDData", 0) == 0)
            call = call.substr(0, call.rfind(' '));
    }
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(sleeper.pauses(), (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 30}));
    EXPECT_TRUE(events.events().isEmpty()) << "the download answers nothing";
}

TEST_F(MacroDownloadTest, RefusedListWritesNothingAndIsLogged)
{
    serve(kKey);
    handler->downloadMacros("0c458075", "{}");
    handler->downloadMacros("0c458075", macroList({u8"延迟(-5)"}));
    EXPECT_TRUE(library->calls().empty());
    const std::string text = log();
    EXPECT_NE(text.find("Macro download refused, the macro list is no JSON array: device 0c458075"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Macro download refused, macro 0: delay \"-5\""), std::string::npos) << text;
}

// A download that arrives while an applier runs waits for the run's end.
TEST_F(MacroDownloadTest, WaitsForTheRunningApplier)
{
    serve(kKey);
    std::atomic<bool> downloadStarted{false};
    std::atomic<int> callsDuringRun{-1};
    std::thread download;
    handler->applierProbe = [&](const char*, const QString&) {
        download = std::thread([&] {
            downloadStarted = true;
            handler->downloadMacros(kKey, "[]");
        });
        while (!downloadStarted)
            std::this_thread::yield();
        // Give a download that skipped the turn the chance to show itself.
        for (int i = 0; i < 20000 && library->calls().empty(); ++i)
            std::this_thread::yield();
        callsDuringRun = int(library->calls().size());
    };
    apply(configuration("0C458075", ""));
    download.join();
    handler->applierProbe = nullptr;
    EXPECT_EQ(callsDuringRun.load(), 0) << "the download ran during the applier's run";
    EXPECT_EQ(library->image(21, 0x00).size(), 2u * 512) << "the download did not run after it";
}

}  // namespace
