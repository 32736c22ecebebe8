/*
 * Imitates a mouse or a keyboard at the level of HID reports. take() consumes a report written to
 * the device and answer() builds the one read back; they are linked by the state that take()
 * leaves behind. A command report selects readArea_, and a later read of the mouse data or
 * keyboard bulk report returns what memory holds for that area, so the command must come first.
 * Reports with no modelled meaning are kept by id and echoed.
 */
#include "platform/hid/device_models.h"

#include <algorithm>

namespace rvl::hid::models {

namespace {

constexpr uint8_t kMouseCommandReport = 5;
constexpr uint8_t kMouseDataReport = 8;
constexpr size_t kMousePayloadOffset = 8;
constexpr size_t kMousePayloadSize = 511;
constexpr int kMouseMacroArea = 0x3000;
constexpr uint8_t kKeyboardCommandReport = 5;
constexpr uint8_t kKeyboardBulkReport = 6;
constexpr size_t kKeyboardPayloadOffset = 8;
constexpr size_t kKeyboardPayloadSize = 1024;
constexpr uint8_t kKeyboardCodeCommand = 0x01;
constexpr int kKeyboardCodeArea = 1;

using Bytes = ModelDevice::Bytes;

Bytes slice(const uint8_t* data, size_t offset, size_t count, size_t size)
{
    // The result has count bytes whatever the report held: with offset 8, count 511 and size 10,
    // two bytes are copied and 509 stay 0.
    Bytes out(count, 0);
    if (offset < size)
        std::copy(data + offset, data + std::min(size, offset + count), out.begin());
    return out;
}

void place(Bytes* report, size_t offset, const Bytes& bytes)
{
    const size_t n = std::min(bytes.size(), report->size() > offset ? report->size() - offset : 0);
    std::copy(bytes.begin(), bytes.begin() + long(n), report->begin() + long(offset));
}

}  // namespace

ModelDevice::ModelDevice(Model model) : model_(model)
{
    if (model == Model::Mouse)
        answers = {{0x01, {0x01, 0, 0, 0, 0}}, {0x80, {0x80, 1, 1, 0, 0}}, {0x90, {0x90, 0x10, 100, 0, 0}}};
}

void ModelDevice::take(const uint8_t* report, size_t length)
{
    // The branches below read report[1] and report[2] without a check of their own.
    if (length < 3)
        return;
    const uint8_t id = report[0];
    if (model_ == Model::Mouse && id == kMouseCommandReport) {
        const uint8_t command = report[1];
        auto scripted = answers.find(command);
        // An unscripted command is echoed with four zeros. The report id is not part of these
        // bytes, since answer() places them from offset 1.
        commandAnswer_ = scripted != answers.end() ? scripted->second : Bytes{command, 0, 0, 0, 0};
        if (command == 0x11 || command == 0x21 || command == 0x31)
            readArea_ = command;
    } else if (model_ == Model::Mouse && id == kMouseDataReport) {
        const uint8_t command = report[1];
        // The first payload byte numbers the macro and the other 510 are its data: number 2 is
        // stored under 0x3002, clear of the one-byte command keys.
        if (command == 0x30 && length > kMousePayloadOffset)
            memory[kMouseMacroArea + report[kMousePayloadOffset]] =
                slice(report, kMousePayloadOffset + 1, kMousePayloadSize - 1, length);
        else
            memory[command] = slice(report, kMousePayloadOffset, kMousePayloadSize, length);
    } else if (model_ == Model::Keyboard && id == kKeyboardCommandReport) {
        if (report[1] == kKeyboardCodeCommand) {
            memory[kKeyboardCodeArea] = slice(report, 2, 4, length);
        } else if (report[1] & 0x80) {
            // The top bit marks a read request: it stores nothing in memory and only sets up the
            // next bulk read.
            readCommand_ = report[1];
            readArea_ = report[2];
        }
    } else if (model_ == Model::Keyboard && id == kKeyboardBulkReport) {
        memory[report[2]] = slice(report, kKeyboardPayloadOffset, kKeyboardPayloadSize, length);
    } else {
        lastWritten_[id] = Bytes(report, report + length);
    }
}

Bytes ModelDevice::answer(uint8_t id, size_t length, size_t* answered)
{
    Bytes answer(std::max<size_t>(length, 1), 0);
    answer[0] = id;
    if (answered)
        *answered = answer.size();
    // Queued replies win over the modelled ones and replace the whole report, id byte included. A
    // 5-byte reply to a 520-byte read gives 520 bytes, zero-padded, with *answered 5.
    auto scripted = nextRead.find(id);
    if (scripted != nextRead.end() && !scripted->second.empty()) {
        const Bytes given = std::move(scripted->second.front());
        scripted->second.pop_front();
        std::fill(answer.begin(), answer.end(), 0);
        place(&answer, 0, given);
        if (answered)
            *answered = std::min(answer.size(), given.size());
    } else if (model_ == Model::Mouse && id == kMouseCommandReport) {
        place(&answer, 1, commandAnswer_);
    } else if (model_ == Model::Mouse && id == kMouseDataReport) {
        if (readArea_ >= 0 && answer.size() > kMousePayloadOffset) {
            answer[1] = uint8_t(readArea_);
            answer[3] = 0x92;
            // Works on a copy, so the cut to 511 bytes leaves memory as it was; an area never
            // written reads as zeros.
            Bytes payload = memory[readArea_];
            payload.resize(std::min(payload.size(), kMousePayloadSize));
            place(&answer, kMousePayloadOffset, payload);
        }
    } else if (model_ == Model::Keyboard && id == kKeyboardBulkReport) {
        if (readArea_ >= 0 && answer.size() > 2) {
            answer[1] = readCommand_;
            answer[2] = uint8_t(readArea_);
            place(&answer, kKeyboardPayloadOffset, memory[readArea_]);
        }
    } else {
        auto written = lastWritten_.find(id);
        if (written != lastWritten_.end())
            place(&answer, 0, written->second);
    }
    return answer;
}

}  // namespace rvl::hid::models
