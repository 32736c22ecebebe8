// Loading the key-code tables and looking codes up by task name.
#include "key_table_handler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct LookUp {
    const char* version;
    const char* task;
    const char* code;
    const char* vkCode;
};

const LookUp kLookUps[] = {
    // The second 左键 row (named 中键, code 0x03) is never reached.
    {"D2.0", "左键", "0x01", ""},
    {"D3.0", "左键", "0x01", ""},
    {"D4.0", "左键", "0x01", ""},
    // D4.0 holds the media rows under vkCode only.
    {"D4.0", "播放/暂停", "", "0x03,0x22,0x00,0x00"},
    {"D3.0", "播放/暂停", "0x03,0x22,0x00,0x00", ""},
    {"D4.0", "单击右键()", "0x01,0x01,0x02,0x00", "0x00000103"},
    // The escape key's task differs between the tables.
    {"D2.0", "ESC", "29", "27"},
    {"D4.0", "ESC", "29", "27"},
    {"D3.0", "ESC", "", ""},
    {"D3.0", "Esc", "29", "27"},
    // Letter case counts.
    {"D2.0", "a", "", ""},
    {"D2.0", "lctrl", "", ""},
    // Query syntax in a task name from the page is plain text.
    {"D2.0", "A\"", "", ""},
    {"D2.0", "A]", "", ""},
    {"D2.0", "A' or @Task='B", "", ""},
    {"D2.0", "\"]|//key[@Task=\"A", "", ""},
    {"D2.0", "", "", ""},
    {"D2.0", "F13", "", ""},  // commented out in the file
    {"D2.0", "Macro3", "0xE58", ""},
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray table(const char* version, const char* codeOfA) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Driver Name=\"t\" Version=\"") + version +
           "\"><key Name=\"A\" Task=\"A\" Code=\"" + codeOfA + "\"/></Driver>";
}

}  // namespace

TEST(KeyCodeTable, LooksTasksUpAsValues) {
    KeyTableHandler handler;
    for (const LookUp& c : kLookUps) {
        SCOPED_TRACE(std::string(c.version) + " " + c.task);
        device_data_handler& h = handler.with(c.version);
        EXPECT_EQ(h.keyCode(QString::fromUtf8(c.task)), QString::fromUtf8(c.code));
        EXPECT_EQ(h.keyVkCode(QString::fromUtf8(c.task)), QString::fromUtf8(c.vkCode));
    }
}

TEST(KeyCodeTable, FilesTablesByTheirVersion) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KeyTableHandler handler;

    // Loading the same version again keeps the later text.
    writeFile(dir.filePath("first"), table("D2.0", "11"));
    writeFile(dir.filePath("second"), table("D2.0", "22"));
    handler->loadKeyCodeTable(dir.filePath("first"));
    EXPECT_EQ(handler.with("D2.0").keyCode("A"), "11");
    handler->loadKeyCodeTable(dir.filePath("second"));
    EXPECT_EQ(handler.with("D2.0").keyCode("A"), "22") << "the document follows a new text of the same version";
    EXPECT_EQ(handler.with("D3.0").keyCode("A"), "04") << "other versions stay";

    // A file that does not parse, or cannot be read, is not filed.
    writeFile(dir.filePath("broken"), "<Driver Version=\"D2.0\"><key Task=\"A\" Code=\"33\"/>");
    handler->loadKeyCodeTable(dir.filePath("broken"));
    handler->loadKeyCodeTable(dir.filePath("absent"));
    EXPECT_EQ(handler.with("D2.0").keyCode("A"), "22");

    // A table without a Version is filed under the empty text.
    writeFile(dir.filePath("unnamed"), "<Driver><key Task=\"A\" Code=\"44\"/></Driver>");
    handler->loadKeyCodeTable(dir.filePath("unnamed"));
    EXPECT_EQ(handler.with("").keyCode("A"), "44");
}

TEST(KeyCodeTable, AVersionThatIsMissingLeavesTheDocumentEmpty) {
    KeyTableHandler handler;
    ASSERT_EQ(handler.with("D2.0").keyCode("A"), "04");
    // A run for a family whose table is missing must not see the last run's table.
    EXPECT_FALSE(handler->loadKeyTableDocument("D9.0"));
    EXPECT_EQ(handler->keyCode("A"), "");
    EXPECT_EQ(handler->keyVkCode("A"), "");
}
