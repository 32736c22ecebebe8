// Feature and input report answers into the device libraries, loaded from
// the application folder as the program loads them, over the simulated HID
// backend: a wireless mouse (device 0) and an RGB keyboard (device 1),
// loaded fresh for each input, pauses at zero. The input scripts what the
// device answers while one library runs its entries.
//
// Byte 0 picks the library (bit 0: the keyboard's) and, for the mouse,
// whether it checks the device code (bit 1: the next four bytes are the
// code). Then steps, until the input ends; the top three bits of a step's
// byte say what it is, the bytes behind it are its arguments:
//   0, 6, 7  call an entry (low five bits, modulo their count);
//   1        queue the answer of a later read of one of the device's two
//            feature reports (bit 0): its length (two bytes, at most 2048),
//            a head of up to 255 bytes given (its count, then the bytes),
//            the rest filled with one byte;
//   2        fail a later call (its kind, which one from now, the error);
//   3        unplug the device during a later call (its kind, which one);
//   4        unplug the device now (bit 0 clear), or plug it back;
//   5        a notify report from the mouse (id 7 and seven bytes), which
//            its notify thread, when it has a handle, reads before the
//            next step.
// InitDevice runs before the steps and UnInitDevice after them.
//
// Checks: each entry returns (within 10 s); every report that crossed is as
// long as its collection's reports of that kind; an entry that answers
// success did what it stands for (its write reached the device in that
// call; the power level and its flag are the mouse's answer); a notice
// carries the bytes of a notify report sent; after UnInitDevice no thread of
// the library is left and no handle reads; and a second run afterwards, on
// a fresh device, opens it and writes a setting (no lock left held).
#include "fuzz_support.h"
#include "simulated_hid.h"

#include "device_functions/devices/ms_handler.h"
#include "libs/mouse24g/mouse_config.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <dirent.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;
using Bytes = std::vector<uint8_t>;

constexpr int kMouse = 0, kKeyboard = 1;
constexpr const char* kScenario = R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})";
constexpr uint32_t kDeviceNotify = 0x7EB;
constexpr auto kEntryDeadline = std::chrono::seconds(10);
constexpr size_t kLongestAnswer = 2048;

// Mouse reports: command 5, data 8 (byte 1 the data command); keyboard
// reports: command 5, bulk 6 (byte 1 the command, byte 2 the address).
constexpr uint8_t kMouseCommand = 0x05, kMouseData = 0x08, kMouseNotify = 0x07;
constexpr size_t kMouseCommandLength = 8;
constexpr uint8_t kKeyboardCommand = 0x05, kKeyboardBulk = 0x06;

const sim::Call kCallKinds[] = {sim::Call::SetFeature, sim::Call::GetFeature, sim::Call::ReadInput, sim::Call::Open,
                                sim::Call::Any};
const uint32_t kErrors[] = {hid::kErrorGenFailure, hid::kErrorDeviceNotConnected, hid::kErrorTimeout,
                            hid::kErrorInvalidParameter, hid::kErrorInvalidHandle};

// The entries of each library that the runs call.
struct Mouse {
    void (*SetHardwareInfo)(uint16_t, uint16_t, uint16_t, uint32_t, const uint8_t*) = nullptr;
    int (*InitDevice)(uintptr_t) = nullptr;
    int (*UnInitDevice)() = nullptr;
    int (*SetConfig)(const MouseConfig*) = nullptr;
    int (*SetKeyMatrix)(int32_t*, const uint8_t*) = nullptr;
    int (*IsDeviceOnline)(int*) = nullptr;
    int (*GetPower)(int*, int*) = nullptr;
    bool (*TestLED)(int) = nullptr;
    bool (*ResetLED)(int) = nullptr;
};
struct Keyboard {
    void (*SetHardwareInfo)(uint16_t, uint16_t) = nullptr;
    int (*InitDevice)(int) = nullptr;
    void (*UnInitDevice)() = nullptr;
    int (*SetLED)(int, int, int, unsigned, uint32_t) = nullptr;
    int (*SetKeyColor)(int, const uint8_t*, const uint8_t*, const uint8_t*) = nullptr;
    int (*SetPassword)(const uint8_t*) = nullptr;
    int (*SetMacro)(const uint8_t*, unsigned) = nullptr;
    int (*SetKey)(const uint8_t*, unsigned) = nullptr;
    int (*new_key_action)(int, int, int, uint8_t*, int) = nullptr;
};

Mouse mouse;
Keyboard keyboard;

void* openLibrary(const char* file)
{
    const std::string path = std::string(RAVELIN_APP_DIR "/") + file;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        rvlfuzz::fail(__FILE__, __LINE__, QString::fromLocal8Bit(dlerror()));
    return library;
}

template <typename F>
void lookUp(void* library, F* entry, const char* name)
{
    *entry = reinterpret_cast<F>(dlsym(library, name));
    if (!*entry)
        rvlfuzz::fail(__FILE__, __LINE__, QStringLiteral("no entry %1").arg(name));
}

// The pauses of the threads that call the entries take no time; the
// library's own threads (the mouse's notify thread) are paced by a short
// sleep instead, so that they neither spin nor keep a stop waiting long.
thread_local bool callsEntries = false;
void pause(unsigned)
{
    if (callsEntries)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
void noTrace(const char*) {}

// The messages the libraries post to the window they were given.
struct Window {
    std::mutex mutex;
    std::vector<uintptr_t> notices;  // wParam of each WM_DEVICE_NOTIFY
    std::vector<uint32_t> others;
    hid::WindowHandle handle = 0;

    static void receive(void* context, uint32_t message, uintptr_t wParam, intptr_t)
    {
        auto* window = static_cast<Window*>(context);
        std::lock_guard<std::mutex> lock(window->mutex);
        if (message == kDeviceNotify)
            window->notices.push_back(wParam);
        else
            window->others.push_back(message);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        notices.clear();
        others.clear();
    }
};
Window* window = nullptr;

int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// A joined thread may still be listed for a moment.
bool threadsBackTo(int count)
{
    for (int i = 0; i < 2000; ++i) {
        if (threadCount() <= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t little(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(byte()) << (8 * i);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

rvlfuzz::SimulatedHid backend;

// The input reads that reached or left the mouse since the records were
// last taken.
size_t readsSoFar()
{
    size_t reads = 0;
    for (const sim::Record& r : sim::records())
        reads += r.call == sim::Call::ReadInput;
    return reads;
}

// The records since the last call, each checked: as long as its
// collection's reports of that kind.
std::vector<sim::Record> takeRecords()
{
    std::vector<sim::Record> records = sim::records();
    sim::clearRecords();
    backend.checkLengths(records);
    return records;
}

// What reached one device from one entry: the records it added.
class Traffic {
public:
    explicit Traffic(int device) : vendor_(device == kMouse ? "vid_258a" : "vid_05ac") { takeRecords(); }

    // The records since the start (taken once, after the entry returned).
    const std::vector<sim::Record>& since()
    {
        if (!taken_) {
            for (sim::Record& r : takeRecords())
                if (r.path.find(vendor_) != std::string::npos)
                    since_.push_back(std::move(r));
            taken_ = true;
        }
        return since_;
    }
    // A write of report id that reached the device, with byte at == value.
    bool wrote(uint8_t id, size_t at, uint8_t value) { return rvlfuzz::wroteFeature(since(), vendor_, id, at, value); }

private:
    const char* vendor_;
    bool taken_ = false;
    std::vector<sim::Record> since_;
};

void loadDevices() { backend.load(kScenario, 2); }

// ---- the mouse ------------------------------------------------------------

constexpr int kMouseEntries = 8;
constexpr uint8_t kNoCode[4] = {0, 0, 0, 0};

void mouseEntry(Input& in, int which)
{
    Traffic traffic(kMouse);
    switch (which % kMouseEntries) {
    case 0:
        mouse.InitDevice(window->handle);
        break;
    case 1: {
        MouseConfig config = ms_handler::defaultMouseConfig();
        config.activeMode = int8_t(in.byte());
        config.levelCount = int8_t(in.byte());
        if (mouse.SetConfig(&config) == 1)
            FUZZ_CHECK(traffic.wrote(kMouseData, 1, 0x11), "SetConfig answered done without a profile write");
        break;
    }
    case 2: {
        int32_t matrix[ms_handler::kKeyEntries] = {};
        matrix[in.byte() % kKeyMatrixEntries] = int32_t(in.little(4));
        std::vector<uint8_t> macros(size_t(kMacroCount) * kMacroSize, in.byte());
        const int result = mouse.SetKeyMatrix(matrix, macros.data());
        FUZZ_CHECK(result == 0 || result == -1, QStringLiteral("SetKeyMatrix answered %1").arg(result));
        // A matrix write that was tried and failed at last is no success.
        bool tried = false, took = false;
        for (const sim::Record& r : traffic.since())
            if (r.call == sim::Call::SetFeature && r.bytes.size() > 1 && r.bytes[0] == kMouseData && r.bytes[1] == 0x12)
                tried = true, took = r.error == 0;
        if (result == 0)
            FUZZ_CHECK(!tried || took, "SetKeyMatrix answered done after the matrix write failed");
        break;
    }
    case 3: {
        int online = -7;
        mouse.IsDeviceOnline(&online);
        FUZZ_CHECK(online == -7 || online == 0 || online == 1, QStringLiteral("online is %1").arg(online));
        break;
    }
    case 4: {
        int level = -7, flag = -7;
        if (mouse.GetPower(&level, &flag) != 1)
            break;
        // The last answer read from the command collection is the one the
        // values come from (the mouse takes a command's answer whatever id it
        // carries).
        Bytes answer;
        for (const sim::Record& r : traffic.since())
            if (r.call == sim::Call::GetFeature && r.error == 0 && backend.reportLength(r) == kMouseCommandLength)
                answer = r.bytes;
        FUZZ_CHECK(answer.size() >= 4 && (answer[2] == 0x10 || answer[2] == 0x11),
                   "GetPower answered done without a power answer");
        FUZZ_CHECK(flag == (answer[2] == 0x10 ? 1 : 0) && level == answer[3],
                   QStringLiteral("power %1, flag %2 from another answer").arg(level).arg(flag));
        break;
    }
    case 5:
    case 6: {
        const int argument = int8_t(in.byte());
        const bool done = which % kMouseEntries == 5 ? mouse.TestLED(argument) : mouse.ResetLED(argument);
        if (done)
            FUZZ_CHECK(traffic.wrote(kMouseData, 1, 0x11) || traffic.wrote(kMouseData, 1, 0x21),
                       "an LED entry answered done without a profile write");
        break;
    }
    case 7:
        FUZZ_CHECK(mouse.UnInitDevice() == 1, "UnInitDevice did not answer 1");
        break;
    }
}

// ---- the keyboard -----------------------------------------------------------

constexpr int kKeyboardEntries = 8;

void keyboardEntry(Input& in, int which)
{
    Traffic traffic(kKeyboard);
    switch (which % kKeyboardEntries) {
    case 0:
        keyboard.InitDevice(int8_t(in.byte()));
        break;
    case 1: {
        const int mode = int(in.byte() % 22) - 1;
        const int lo = in.byte() & 0x1F, hi = in.byte() & 0x1F;
        const unsigned on = in.byte() & 1;
        if (keyboard.SetLED(mode, lo, hi, on, in.little(3)) == 1)
            FUZZ_CHECK(traffic.wrote(kKeyboardBulk, 2, 0xB6), "SetLED answered done without a profile write");
        break;
    }
    case 2: {
        const int slot = int(in.byte() % 7) - 1;
        const std::vector<uint8_t> plane(126, in.byte());
        if (keyboard.SetKeyColor(slot, plane.data(), plane.data(), plane.data()) == 1)
            FUZZ_CHECK(traffic.wrote(kKeyboardBulk, 2, 0xBC) && traffic.wrote(kKeyboardBulk, 2, 0xC0),
                       "SetKeyColor answered done without both colour writes");
        break;
    }
    case 3: {
        const uint8_t code[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
        if (keyboard.SetPassword(code) == 1)
            FUZZ_CHECK(traffic.wrote(kKeyboardCommand, 1, 0x01), "SetPassword answered done without its command");
        break;
    }
    case 4: {
        const unsigned size = in.byte() & 1 ? 4096 : 4096 - in.byte();
        const std::vector<uint8_t> area(size, in.byte());
        if (keyboard.SetMacro(area.data(), size) == 1)
            for (uint8_t page : {0xDC, 0xE0, 0xE4, 0xE8})
                FUZZ_CHECK(traffic.wrote(kKeyboardBulk, 2, page), "SetMacro answered done without each page");
        break;
    }
    case 5: {
        const unsigned size = 520 + (unsigned(in.little(2)) % 600);
        std::vector<uint8_t> entries(size, 0);
        const size_t at = 4 * (in.byte() % (size / 4));
        for (int i = 0; i < 4; ++i)
            entries[at + size_t(i)] = in.byte();
        if (keyboard.SetKey(entries.data(), size) == 1)
            FUZZ_CHECK(traffic.wrote(kKeyboardBulk, 2, 0xD4), "SetKey answered done without a key matrix write");
        break;
    }
    case 6: {
        const int virtualKey = in.byte(), down = in.byte() & 1, time = int(in.little(2)) - 1000;
        const int room = in.byte() % 10;
        // Exactly room bytes, so that one written beyond them is seen.
        std::vector<uint8_t> out(size_t(room) + (room == 0));
        const int count = keyboard.new_key_action(virtualKey, down, time, room ? out.data() : nullptr, room);
        FUZZ_CHECK((count == 0 || count == 2 || count == 6) && count <= room,
                   QStringLiteral("a key action of %1 bytes into %2").arg(count).arg(room));
        break;
    }
    case 7:
        keyboard.UnInitDevice();
        break;
    }
}

// ---- one input ----------------------------------------------------------------

// The scripted run: setup is byte 0 of the input, in the bytes behind it;
// the notices of the notify reports that reached the mouse go into sent.
void scriptedRun(Input in, uint8_t setup, std::vector<uintptr_t>* sent)
{
    const bool isKeyboard = setup & 1;
    const int device = isKeyboard ? kKeyboard : kMouse;
    const int before = threadCount();
    if (isKeyboard) {
        keyboard.SetHardwareInfo(0x05AC, 0x024F);
        keyboard.InitDevice(0);
    } else {
        uint8_t code[4] = {0, 0, 0, 0};
        if (setup & 2)
            for (uint8_t& b : code)
                b = in.byte();
        mouse.SetHardwareInfo(0x258A, 0x002E, 0x002F, uint32_t(ms_handler::kSensorCode), code);
        mouse.InitDevice(window->handle);
    }
    while (in.more()) {
        const uint8_t step = in.byte();
        const int low = step & 0x1F;
        switch (step >> 5) {
        case 1: {
            const uint8_t id = isKeyboard ? (low & 1 ? kKeyboardBulk : kKeyboardCommand)
                                          : (low & 1 ? kMouseData : kMouseCommand);
            const size_t length = std::min<size_t>(in.little(2), kLongestAnswer);
            const size_t head = in.byte();
            Bytes answer;
            for (size_t i = 0; i < head; ++i)
                answer.push_back(in.byte());
            answer.resize(std::max(length, head), in.byte());
            sim::answerNextRead(device, id, answer);
            break;
        }
        case 2: {
            const sim::Call kind = kCallKinds[in.byte() % std::size(kCallKinds)];
            const int nth = 1 + in.byte() % 8;
            sim::failCall(kind, nth, kErrors[in.byte() % std::size(kErrors)], device);
            break;
        }
        case 3: {
            const sim::Call kind = kCallKinds[in.byte() % std::size(kCallKinds)];
            sim::unplugDuring(kind, 1 + in.byte() % 8, device);
            break;
        }
        case 4:
            if (low & 1)
                sim::replug(device);
            else
                sim::unplug(device);
            break;
        case 5: {
            Bytes report = {kMouseNotify};
            for (int i = 0; i < 7; ++i)
                report.push_back(in.byte());
            if (isKeyboard || sim::readers(kMouse) == 0)
                break;
            const size_t reads = readsSoFar();
            if (!sim::injectInput(kMouse, report))
                break;
            sent->push_back(uintptr_t(report[1]) | uintptr_t(report[2]) << 8 | uintptr_t(report[4]) << 16 |
                            uintptr_t(report[5]) << 24);
            // The notify thread takes it before the next step, so that the
            // steps after it meet a thread that has read, as a mouse in use has.
            for (int i = 0; i < 2000 && readsSoFar() == reads; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            break;
        }
        default:
            if (isKeyboard)
                keyboardEntry(in, low);
            else
                mouseEntry(in, low);
            break;
        }
    }
    if (isKeyboard)
        keyboard.UnInitDevice();
    else
        FUZZ_CHECK(mouse.UnInitDevice() == 1, "UnInitDevice did not answer 1");
    FUZZ_CHECK(threadsBackTo(before), QStringLiteral("%1 threads after UnInitDevice, %2 before")
                                          .arg(threadCount())
                                          .arg(before));
    FUZZ_CHECK(sim::readers(device) == 0, "a handle still reads after UnInitDevice");
}

// A sound run on a fresh device: it opens and takes a setting.
void secondRun(bool isKeyboard)
{
    loadDevices();
    if (isKeyboard) {
        keyboard.SetHardwareInfo(0x05AC, 0x024F);
        FUZZ_CHECK(keyboard.InitDevice(0) == 1, "the keyboard does not open again");
        FUZZ_CHECK(keyboard.SetLED(3, 1, 1, 1, 0x00FF00) == 1, "the keyboard takes no lighting mode again");
        const Bytes profile = sim::memory(kKeyboard, 0xB6);
        FUZZ_CHECK(profile.size() > 13 && profile[13] == 3, "the lighting mode did not reach the keyboard");
        keyboard.UnInitDevice();
    } else {
        mouse.SetHardwareInfo(0x258A, 0x002E, 0x002F, uint32_t(ms_handler::kSensorCode), kNoCode);
        FUZZ_CHECK(mouse.InitDevice(window->handle) == 1, "the mouse does not open again");
        const MouseConfig config = ms_handler::defaultMouseConfig();
        FUZZ_CHECK(mouse.SetConfig(&config) == 1, "the mouse takes no profile again");
        const Bytes block = sim::memory(kMouse, 0x11);
        FUZZ_CHECK(!block.empty() && block[0] == 0x64, "the profile did not reach the mouse");
        FUZZ_CHECK(mouse.UnInitDevice() == 1, "UnInitDevice did not answer 1");
    }
}

// A thread of its own that runs one job at a time and is waited for with a
// deadline: a job that does not come back ends the run. The scripted runs
// and the second runs each have their own, so that a lock the one left held
// stops the other.
class Worker {
public:
    Worker() : thread_([this] { serve(); }) {}

    void run(const char* what, std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        job_ = std::move(job);
        done_ = false;
        changed_.notify_all();
        if (!changed_.wait_for(lock, kEntryDeadline, [this] { return done_; }))
            rvlfuzz::fail(__FILE__, __LINE__, QStringLiteral("%1 did not return: a lock held, a read without end?").arg(what));
    }

private:
    void serve()
    {
        callsEntries = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return bool(job_); });
                job.swap(job_);
            }
            job();
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;  // guards job_ and done_
    std::condition_variable changed_;
    std::function<void()> job_;
    bool done_ = true;
    std::thread thread_;  // never joined: the workers live as long as the process
};
Worker* scripted = nullptr;
Worker* second = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    hid::installSleep(&pause);
    hid::installDebugOutput(&noTrace);

    void* quarnel = openLibrary("libQuarnel.so");
    lookUp(quarnel, &mouse.SetHardwareInfo, "SetHardwareInfo");
    lookUp(quarnel, &mouse.InitDevice, "InitDevice");
    lookUp(quarnel, &mouse.UnInitDevice, "UnInitDevice");
    lookUp(quarnel, &mouse.SetConfig, "SetConfig");
    lookUp(quarnel, &mouse.SetKeyMatrix, "SetKeyMatrix");
    lookUp(quarnel, &mouse.IsDeviceOnline, "IsDeviceOnline");
    lookUp(quarnel, &mouse.GetPower, "GetPower");
    lookUp(quarnel, &mouse.TestLED, "TestLED");
    lookUp(quarnel, &mouse.ResetLED, "ResetLED");

    void* selvik = openLibrary("libSelvik.so");
    lookUp(selvik, &keyboard.SetHardwareInfo, "SetHardwareInfo");
    lookUp(selvik, &keyboard.InitDevice, "InitDevice");
    lookUp(selvik, &keyboard.UnInitDevice, "UnInitDevice");
    lookUp(selvik, &keyboard.SetLED, "SetLED");
    lookUp(selvik, &keyboard.SetKeyColor, "SetKeyColor");
    lookUp(selvik, &keyboard.SetPassword, "SetPassword");
    lookUp(selvik, &keyboard.SetMacro, "SetMacro");
    lookUp(selvik, &keyboard.SetKey, "SetKey");
    lookUp(selvik, &keyboard.new_key_action, "new_key_action");

    scripted = new Worker;
    second = new Worker;
    window = new Window;
    window->handle = hid::registerReceiver(&Window::receive, window);
    loadDevices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    Input in(data, size);
    const uint8_t setup = in.byte();
    loadDevices();
    window->clear();
    std::vector<uintptr_t> sent;
    scripted->run("an entry", [&] { scriptedRun(in, setup, &sent); });
    takeRecords();
    {
        std::lock_guard<std::mutex> lock(window->mutex);
        FUZZ_CHECK(window->others.empty(), QStringLiteral("a message %1 was posted").arg(window->others.front()));
        size_t next = 0;
        for (uintptr_t notice : window->notices) {
            while (next < sent.size() && sent[next] != notice)
                ++next;
            FUZZ_CHECK(next < sent.size(), QStringLiteral("a notice 0x%1 of no report sent").arg(notice, 0, 16));
            ++next;
        }
    }
    second->run("the second run", [&] { secondRun(setup & 1); });
    return 0;
}
