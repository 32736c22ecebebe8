#pragma once
// The start-up benchmark's baseline (bench/bare_view.cpp): a bare web view
// showing the program's start page from the same theme package, with
// nothing of the program behind it.
//
//   bare_view [--replay TABLE] [--size WIDTHxHEIGHT] [--zoom FACTOR]
//
// Without a table its page has no program to reach and shows so; with one
// (page_replay.h) it gets the program's answers from it.

namespace bare_view {

constexpr const char* kStartUrl = "ravelin://portal/local/Halvard/client.html";
// A page may not close a window it did not open, so the bench asks the bare
// view to hide through the page's title.
constexpr const char* kHideTitle = "ravelin-bench-hide";

}  // namespace bare_view
