#pragma once
// What every fuzz target shares: a scratch folder that the process works in,
// a guard that refuses and reports every file written outside it, and a check
// that ends the run with a message.
//
// A target is one file under fuzz/targets/ with the two libFuzzer entries
// (LLVMFuzzerInitialize is optional). The same file builds as a libFuzzer
// program in the fuzzing tree and as a replay test in the others
// (replay_main.cpp), so its seeds and regressions run with the unit tests.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace rvlfuzz {

// Made once, with HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME and
// TMPDIR pointing inside it. Call it first in LLVMFuzzerInitialize, before
// anything reads those variables.
const QString& scratchFolder();

// Paths (besides the scratch folder and /dev/null) that may be written while a
// guard lives: where libFuzzer puts its artifacts. Taken from the command
// line's -artifact_prefix= and -exact_artifact_path=.
void allowWritesFromArguments(int argc, char** argv);

// While a guard lives, every open for writing, creation, removal, rename or
// link of a path outside the scratch folder (or the folder given) is refused
// (EACCES) and noted; the guard's end checks that nothing was refused.
class WriteGuard {
public:
    WriteGuard();
    // Tighter: only inside folder (and the artifact paths).
    explicit WriteGuard(const QString& folder);
    ~WriteGuard() noexcept(false);
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;
};

// While one lives, the calling thread's allocations are never reported as
// leaks: for calls into a library whose own leaks a target cannot help.
class IgnoreLeaks {
public:
    IgnoreLeaks();
    ~IgnoreLeaks();
    IgnoreLeaks(const IgnoreLeaks&) = delete;
    IgnoreLeaks& operator=(const IgnoreLeaks&) = delete;
};

// What every target's LLVMFuzzerInitialize does first: the scratch folder,
// the artifact paths of the command line, a QCoreApplication (made once,
// never destroyed), and Qt's debug and info lines dropped.
void setUp(int* argc, char*** argv);

// Ends the run (abort, so libFuzzer keeps the input) with the message.
[[noreturn]] void fail(const char* file, int line, const QString& message);

}  // namespace rvlfuzz

#define FUZZ_CHECK(condition, message)                                     \
    do {                                                                   \
        if (!(condition))                                                  \
            ::rvlfuzz::fail(__FILE__, __LINE__, QString("%1: %2").arg(#condition, message)); \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
