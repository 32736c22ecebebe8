// The real program answers "GetPerformance" with five figures as texts: the
// processor clock and the memory in use from the machine, the two places
// nothing computes, and a call rate that a first call leaves at 0.00.
#include "program_fixture.h"

#include <QRegularExpression>

namespace {

class ProgramPerformanceTest : public ProgramTest {
protected:
    ProgramPerformanceTest() : ProgramTest(R"({"devices":[]})") {}
};

TEST_F(ProgramPerformanceTest, FiguresComeAsTextsWithTwoDecimals)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString answer = request(page, {{"FuncName", "GetPerformance"}});
    ASSERT_TRUE(answer.startsWith("success ")) << answer.toStdString();
    const QJsonArray figures = QJsonDocument::fromJson(answer.mid(8).toUtf8()).array();
    ASSERT_EQ(figures.size(), 5) << answer.toStdString();
    const QRegularExpression twoDecimals("^\\d+\\.\\d\\d$");
    for (const QJsonValue& figure : figures)
        EXPECT_TRUE(twoDecimals.match(figure.toString()).hasMatch()) << answer.toStdString();
    EXPECT_GT(figures[0].toString().toDouble(), 0.0) << "the clock over the program's real pause";
    EXPECT_EQ(figures[1].toString(), "0.00");
    EXPECT_EQ(figures[2].toString(), "0.00");
    EXPECT_EQ(figures[3].toString(), "0.00");
    EXPECT_GT(figures[4].toString().toDouble(), 0.0);
}

}  // namespace
