// The platform's own file dialogs as the page commands open them, driven from
// inside their event loop: what a name typed into the save dialog turns into,
// and which files the music dialog offers.
#include "fake_page_command_host.h"
#include "features/macro_profile_file.h"
#include "shell/page_commands.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

template <typename T>
T* topLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Acts on the next file dialog once it runs, then makes sure it ends.
void onNextFileDialog(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(0, [act] {
        QFileDialog* dialog = topLevel<QFileDialog>();
        if (!dialog) {
            ADD_FAILURE() << "no file dialog of the program's own is open";
            // A dialog of the desktop's own shows no widget; it ends all the same.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* any = qobject_cast<QFileDialog*>(widget))
                    any->reject();
            }
            return;
        }
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

TEST(RealFileDialogTest, ANameTypedWithoutTheExtensionAsksBeforeReplacingTheMacroFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString macroFile = QDir(tmp.path()).filePath("combo1.macro");
    {
        QFile old(macroFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(macro_profile_file::encode("old")) > 0);
    }
    FakeHost host;
    PageCommands commands(host);
    QString asked;
    onNextFileDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(tmp.path());
        dialog.selectFile("combo1");
        // The question the dialog asks before it accepts a file that exists.
        QTimer::singleShot(0, &dialog, [&] {
            if (QMessageBox* question = topLevel<QMessageBox>()) {
                asked = question->text();
                question->button(QMessageBox::Yes)->click();
            }
        });
        // As the dialog's own Save button does.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const QString text = R"({"name":"combo1","keys":[3]})";
    EXPECT_EQ(commands.dofunc("SaveCommand", {{"CommandString", text}}),
              CommandAnswer::success("SaveCommand Success!"));
    EXPECT_TRUE(asked.contains("combo1.macro")) << "asked: " << qPrintable(asked);
    EXPECT_EQ(macro_profile_file::read(macroFile), std::optional<QString>(text));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"combo1.macro"});
}

TEST(RealFileDialogTest, TheMusicDialogOffersMusicFiles)
{
    FakeHost host;
    PageCommands commands(host);
    QStringList patterns;
    onNextFileDialog([&](QFileDialog& dialog) {
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            patterns = model->nameFilters();
    });
    EXPECT_EQ(commands.dofunc("OpenMP3Ex", {}), CommandAnswer::success("[]"));
    for (const char* name : {"x.mp3", "y.wav", "z.flac", "b side.ogg"})
        EXPECT_TRUE(QDir::match(patterns, name))
            << name << " is not offered; patterns: " << qPrintable(patterns.join("|"));
    for (const char* name : {"x.txt", "mp3"})
        EXPECT_FALSE(QDir::match(patterns, name)) << name << " is offered";
}

}  // namespace
