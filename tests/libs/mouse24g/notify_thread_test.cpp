// The notify thread: the mouse's input reports reach the window given to
// InitDevice as WM_DEVICE_NOTIFY, and the thread ends cleanly whatever it is
// doing.
#include "simulated_mouse.h"

#include "libs/mouse24g/drv_lumo.h"

namespace mousetest {
namespace {

using NotifyThread = SimulatedMouse;

const Bytes kReport = {0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
constexpr uintptr_t kReportWParam = 0x55442211;  // bytes 1, 2, 4 and 5, lowest first

size_t count(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Waits (at most 10 s) until the mouse has seen n reads that failed.
bool failedReads(size_t n)
{
    for (int i = 0; i < 10000; ++i) {
        size_t failed = 0;
        for (const sim::Record& record : sim::records())
            failed += record.call == sim::Call::ReadInput && record.error != 0;
        if (failed >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(NotifyThread, PostsEachReportOnceWithBytesOneTwoFourAndFive)
{
    Inbox inbox;
    SetDebug(1);
    open(inbox.window());
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(inbox.waitFor(1)) << "no notice";
    ASSERT_TRUE(sim::injectInput(kMouse, {0x07, 0xFF, 0xFE, 0, 0xFD, 0xFC, 0, 0}));
    ASSERT_TRUE(inbox.waitFor(2)) << "no second notice";
    const std::vector<Inbox::Message> messages = inbox.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_DEVICE_NOTIFY);
    EXPECT_EQ(messages[0].wParam, kReportWParam);
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(messages[1].wParam, uintptr_t(0xFCFDFEFF));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  Buffer= 11 22 44 55, NumberOfBytesRead=8") ||
                LibrarySeams::hasLine("QZDLL  2 Buffer= 11 22 44 55, NumberOfBytesRead=8"));
}

TEST_F(NotifyThread, SecondInitDeviceKeepsTheOneThreadAndItsWindow)
{
    Inbox first, second;
    SetDebug(1);
    ASSERT_EQ(InitDevice(first.window()), 1);
    ASSERT_EQ(InitDevice(second.window()), 1);  // reopens the notify handle under the thread
    ASSERT_TRUE(LibrarySeams::waitForLine("QZDLL  ServiceThread Start"));
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(first.waitFor(1)) << "the reopened handle is not followed";
    EXPECT_TRUE(second.messages().empty());
    EXPECT_EQ(count(LibrarySeams::lines(), "QZDLL  ServiceThread Start"), 1u);

    EXPECT_EQ(UnInitDevice(), 1);
    EXPECT_EQ(count(LibrarySeams::lines(), "QZDLL  ServiceThread exit!\n"), 1u) << "not joined";
    EXPECT_EQ(sim::readers(kMouse), 0);
    // A later InitDevice starts a new thread for its own window.
    LibrarySeams::clear();
    ASSERT_EQ(InitDevice(second.window()), 1);
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(count(LibrarySeams::lines(), "QZDLL  ServiceThread Start"), 1u);
}

TEST_F(NotifyThread, FailedReadsPostNothing)
{
    Inbox inbox;
    SetDebug(1);
    sim::failCall(sim::Call::ReadInput, 0, hid::kErrorGenFailure);
    open(inbox.window());
    ASSERT_TRUE(failedReads(3));
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(failedReads(6));
    EXPECT_TRUE(inbox.messages().empty());

    // The report waited; it is posted once the reads work again. The thread's
    // reads from its next pause on: the waiting report at once, then nothing
    // at once, then the wait for the next report, which fails and is traced.
    ASSERT_TRUE(LibrarySeams::holdOtherThreads());
    sim::clearFaults();
    sim::failCall(sim::Call::ReadInput, 3, hid::kErrorGenFailure);
    LibrarySeams::releaseOtherThreads();
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.messages()[0].wParam, kReportWParam);
    ASSERT_TRUE(LibrarySeams::waitForLine("QZDLL  GetLastError=31\n"));
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(inbox.waitFor(2)) << "the thread stopped after the failed wait";
    EXPECT_EQ(inbox.messages().size(), 2u);
}

TEST_F(NotifyThread, NoPostToAWindowThatIsGone)
{
    Inbox inbox;
    open(inbox.window());
    inbox.close();
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    // The read happened (the mouse recorded it) and nothing was posted.
    bool read = false;
    for (int i = 0; i < 10000 && !read; ++i) {
        for (const sim::Record& record : sim::records())
            read = read || (record.call == sim::Call::ReadInput && record.bytes == kReport);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(read);
    EXPECT_TRUE(inbox.messages().empty());
}

TEST_F(NotifyThread, MouseThatGoesAwayAndComesBackIsFollowed)
{
    Inbox inbox;
    open(inbox.window());
    sim::unplug(kMouse);
    ASSERT_TRUE(failedReads(2)) << "the thread does not read on";
    sim::replug(kMouse);
    ASSERT_EQ(InitDevice(inbox.window()), 1);
    ASSERT_TRUE(sim::injectInput(kMouse, kReport));
    ASSERT_TRUE(inbox.waitFor(1));
}

TEST_F(NotifyThread, PollsWhileNoNotifyInterfaceIsOpen)
{
    sim::unplug(kMouse);
    EXPECT_EQ(InitDevice(0), 0);
    for (int i = 0; i < 10000 && LibrarySeams::otherPauses().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<unsigned> pauses = LibrarySeams::otherPauses();
    ASSERT_GE(pauses.size(), 4u);
    EXPECT_EQ(std::vector<unsigned>(pauses.begin(), pauses.begin() + 4), (std::vector<unsigned>{20, 100, 20, 100}));
}

TEST_F(NotifyThread, DestroyingTheDeviceStopsItsThreadInTheMiddleOfARead)
{
    Inbox inbox;
    {
        CDrvLumo device;
        device.StartServiceThread(inbox.window());
        ASSERT_EQ(device.FindDev(), 1);
        ASSERT_TRUE(device.ServiceThreadRunning());
        // Let the thread reach its blocking read.
        ASSERT_TRUE(sim::injectInput(kMouse, kReport));
        ASSERT_TRUE(inbox.waitFor(1));
    }
    EXPECT_EQ(sim::readers(kMouse), 0);
}

}  // namespace
}  // namespace mousetest
