// The real program opens a pop-up page window for "OpenView" once per page,
// closes it on "CloseView" from its own page, and the main page is answered
// again afterwards; the same page then opens a new window.
#include "program_fixture.h"

namespace {

const char kPopupEnd[] = "client.html?view=popup";

class ProgramPopupTest : public ProgramTest {
protected:
    ProgramPopupTest() : ProgramTest(R"({"devices":[]})") {}

    QString openViewRequest(DevToolsClient& page)
    {
        const QString url = page.evaluate("location.href.split('?')[0] + '?view=popup'", QDeadlineTimer(10000)).toString();
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"FuncName", "OpenView"}, {"Url", url}, {"Width", 400},
                                                           {"Height", 300}})
                                     .toJson(QJsonDocument::Compact));
    }
    // Waits until the debugging port lists the pop-up's page count times.
    bool popupPages(int count)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && first_.state() == QProcess::Running) {
            if (DevToolsClient::pageUrls(port_, kPopupEnd, QDeadlineTimer(5000)).size() == count)
                return true;
            first_.waitForFinished(100);
        }
        return false;
    }
};

TEST_F(ProgramPopupTest, OpenViewOnceCloseViewThenOpenAgain)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString openView = openViewRequest(page);
    send(page, openView);
    send(page, openView);
    ASSERT_TRUE(popupPages(1)) << "program output:\n" << first_.readAll().toStdString();
    // Once both requests are surely handled, still one window.
    EXPECT_EQ(request(page, {{"FuncName", "IsFirstStart"}}), "success 1");
    EXPECT_EQ(DevToolsClient::pageUrls(port_, kPopupEnd, QDeadlineTimer(5000)).size(), 1);

    DevToolsClient popup;
    ASSERT_TRUE(connectToPage(popup, kPopupEnd));
    EXPECT_EQ(request(popup, {{"FuncName", "IsFirstStart"}}), "success 1") << "the pop-up's page is answered";

    send(popup, R"({"FuncName":"CloseView"})");
    EXPECT_TRUE(popupPages(0)) << "the pop-up did not close";
    EXPECT_EQ(request(page, {{"FuncName", "IsFirstStart"}}), "success 1") << "the main page is answered again";

    send(page, openView);
    EXPECT_TRUE(popupPages(1)) << "the same page opens a new window";
    EXPECT_EQ(first_.state(), QProcess::Running);
}

}  // namespace
