#include "platform/tessaly/tessaly.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

struct TessalyClass1 {
    long serial;
};

namespace {

// Thrown for a failure that is no standard exception.
struct ComponentFault {};

struct PendingThrow {
    std::string call;
    std::optional<std::string> text;
};

constexpr size_t kLogLimit = 1000;

// Guards everything below.
std::mutex stateMutex;
std::deque<std::string> callLog;
std::deque<PendingThrow> pendingThrows;
long lastSerial = 0;

void record(std::string line)
{
    callLog.push_back(std::move(line));
    if (callLog.size() > kLogLimit)
        callLog.pop_front();
}

// Throws when a test asked this call to fail; called with the lock held.
void throwIfAsked(const char* call)
{
    for (auto it = pendingThrows.begin(); it != pendingThrows.end(); ++it) {
        if (it->call != call)
            continue;
        const std::optional<std::string> text = it->text;
        pendingThrows.erase(it);
        record(std::string(call) + " threw");
        if (text)
            throw std::runtime_error(*text);
        throw ComponentFault{};
    }
}

}  // namespace

TESSALY_API TessalyClass1* Tessaly_Class1_new()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    throwIfAsked("new");
    auto* object = new TessalyClass1{++lastSerial};
    record("new " + std::to_string(object->serial));
    return object;
}

TESSALY_API void Tessaly_Class1_setLed(TessalyClass1* object, int32_t a, int32_t b, int32_t c, int32_t d)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!object)
        throw std::invalid_argument("setLed on no object");
    throwIfAsked("setLed");
    record("setLed " + std::to_string(object->serial) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
           std::to_string(c) + " " + std::to_string(d));
}

TESSALY_API void Tessaly_Class1_release(TessalyClass1* object)
{
    if (!object)
        return;
    std::lock_guard<std::mutex> lock(stateMutex);
    record("release " + std::to_string(object->serial));
    delete object;
}

TESSALY_API int tessaly_sim_log_count()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int(callLog.size());
}

TESSALY_API int tessaly_sim_log_line(int index, char* out, int size)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (index < 0 || size_t(index) >= callLog.size())
        return -1;
    const std::string& line = callLog[size_t(index)];
    if (out && size > 0) {
        const size_t n = std::min(line.size(), size_t(size) - 1);
        std::memcpy(out, line.data(), n);
        out[n] = '\0';
    }
    return int(line.size());
}

TESSALY_API void tessaly_sim_log_clear()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    callLog.clear();
    pendingThrows.clear();
}

TESSALY_API void tessaly_sim_throw_next(const char* call, const char* text)
{
    if (!call)
        return;
    std::lock_guard<std::mutex> lock(stateMutex);
    pendingThrows.push_back({call, text ? std::optional<std::string>(text) : std::nullopt});
}
