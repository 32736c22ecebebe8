// What the page keeps in its local storage (the macro library, the settings
// of devices that cannot be read back) lives in the user's data folder: a run
// after the cache folder was emptied is a first run again, and still finds it.
#include "program_fixture.h"

#include <csignal>

#include <sys/types.h>

namespace {

class ProgramPageStorageTest : public ProgramTest {
protected:
    ProgramPageStorageTest() : ProgramTest(R"({"devices":[]})") {}
};

TEST_F(ProgramPageStorageTest, LocalStorageOutlivesTheEmptiedCacheFolder)
{
    const struct {
        const char* run;
        bool emptyCacheBefore;
        const char* firstStart;
        const char* kept;  // the value the page finds, before it stores its own
    } runs[] = {
        {"first run", false, "1", "null"},
        {"a later run", false, "0", "macro library"},
        {"after the cache folder was emptied", true, "1", "macro library"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        if (r.emptyCacheBefore) {
            ASSERT_TRUE(QDir(dir_.filePath("cache/rvl")).removeRecursively());
        }
        {
            DevToolsClient page;
            ASSERT_TRUE(startAndConnect(page));
            EXPECT_EQ(pageCommand(page, "IsFirstStart"), r.firstStart);
            EXPECT_EQ(page.evaluate("String(localStorage.getItem('kept'))", QDeadlineTimer(10000)).toString(), r.kept);
            page.evaluate("localStorage.setItem('kept', 'macro library'); 'stored'", QDeadlineTimer(10000));
        }
        // Ended as a session ends it: in order, and without a restart.
        ASSERT_EQ(::kill(pid_t(first_.processId()), SIGTERM), 0);
        ASSERT_TRUE(first_.waitForFinished(30000)) << "the program did not end";
        ASSERT_EQ(first_.exitCode(), 0) << first_.readAll().toStdString();
    }
}

}  // namespace
