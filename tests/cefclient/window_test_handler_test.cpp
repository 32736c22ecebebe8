// The two window requests the page bridge handles itself.
#include "cefclient/window_test_handler.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTestHandler, ReadsMoveWindowIntegers)
{
    struct Case {
        const char* request;
        QVector<int> values;
    } cases[] = {
        {"MoveWindow:10,-20,0,0", {10, -20, 0, 0}},
        {"MoveWindow(10,-20,0,0)", {10, -20, 0, 0}},  // any one character after the name
        {"MoveWindow: 10, +20 ,3,4", {10, 20}},        // the blank before "," ends the reading
        {"MoveWindow:10,20,30", {10, 20, 30}},
        {"MoveWindow:10;20;30;40", {10}},
        {"MoveWindow", {}},
        {"MoveWindow:", {}},
        {"MoveWindow::1,2,3,4", {}},
        {"MoveWindow:1,2,3,4,5", {1, 2, 3, 4, 5}},
        {"MoveWindow:2147483647,-2147483648,0,0", {2147483647, -2147483648, 0, 0}},
        {"MoveWindow:2147483648,0,0,0", {}},  // outside 32 bits: the read fails
        {"MoveWindow:1,99999999999999999999,0,0", {1}},
        {"MoveWindow:1,,2,3", {1}},
        {"MoveWindow:-,1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_test::Handler::moveWindowArguments(c.request), c.values) << c.request;
}

TEST(WindowTestHandler, KnowsOnlyTheExactMinimiseText)
{
    struct Case {
        const char* request;
        bool minimise;
    } cases[] = {
        {"{\"FuncName\":\"MinisizeWindow\"}", true},
        {"{\"FuncName\": \"MinisizeWindow\"}", false},
        {"{\"FuncName\":\"MinisizeWindow\"} ", false},
        {"{\"FuncName\":\"minisizeWindow\"}", false},
        {"{\"FuncName\":\"MinimizeWindow\"}", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_test::Handler::isMinimiseRequest(c.request), c.minimise) << c.request;
}

}  // namespace
