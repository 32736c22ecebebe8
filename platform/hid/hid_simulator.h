#pragma once
// The simulated HID backend: the "hid" devices of the scenario file
// (platform/scenario.h), served from libhidport_sim.so, which libhidport.so
// loads when RAVELIN_DEVICES names a scenario. Tests link it and drive it
// through the controls below; the program never calls them.
//
// The models:
// - "wireless-mouse" (258a:002e): interface 0 a boot mouse; interface 1 three
//   collections of usage page 0xFF00, usage 1: the command collection (feature
//   report 5, 8 bytes), the data collection (feature report 8, 520 bytes) and
//   the notify collection (input report 7, 8 bytes).
//   A command report [05 c0 c1 c2 c3 c4 ..] sets the answer that the next
//   read of report 5 gives: [05 r0 r1 r2 r3 r4 00 00] with the 5 bytes of the
//   command's "answers" entry, by default 01 -> [01 00 00 00 00] (device code),
//   80 -> [80 01 01 00 00] (online), 90 -> [90 10 64 00 00] (power), any other
//   command -> [c0 00 00 00 00]. The profile commands 11, 21, 31 also choose
//   the area that the next read of report 8 answers from.
//   A data report [08 cmd b2 size 00 00 00 00 payload(511) 00] stores the
//   payload in memory area cmd (11, 21, 31 profiles, 12 key matrix); a macro
//   (cmd 30) goes to area 0x3000 + its id (payload byte 0). A read of report 8
//   answers [08 area 00 92 00 00 00 00 payload(511) 00] from the chosen area.
// - "rgb-keyboard" (05ac:024f): interface 0 a boot keyboard; interface 1 the
//   bulk collection (feature report 6, 1032 bytes) and the command collection
//   (feature report 5, 6 bytes).
//   A command report [05 cmd addr ..] with a read command (83, 84, 88, 89)
//   chooses area addr for the next read of report 6, which answers
//   [06 cmd addr 00 00 00 00 00 payload(1024)] from it; [05 01 c0 c1 c2 c3]
//   stores the device code in area 1. A bulk report [06 cmd addr ..
//   payload(1024)] stores the payload in area addr.
// - a device without a model answers a read of a feature report with the
//   last report written under its id (zeros with the id before that).
// Areas start as the scenario's "memory" gives them, zeros after that. The
// models' report descriptors are those of device_models.h.
#include "platform/hid/hid_port.h"

#include <cstdint>
#include <string>
#include <vector>

#define RVL_HIDSIM_API __attribute__((visibility("default")))

namespace rvl::hid::sim {

using Bytes = std::vector<uint8_t>;

enum class Call { SetFeature, GetFeature, WriteOutput, ReadInput, Open, Any };

struct Record {
    std::string path;  // the collection's interface path
    Call call;
    Bytes bytes;        // the report as written, or as answered
    uint32_t error;     // 0 when the call succeeded
};

// Replaces the simulated devices with the "hid" devices of a scenario text and
// makes the simulator the process's HID backend; forgets records, faults and
// stored memory. Returns the number of devices, or -1 (*error says why) for a
// text that does not parse, leaving no devices.
RVL_HIDSIM_API int load(const std::string& scenarioText, std::string* error = nullptr);
// The same from the file named by RAVELIN_DEVICES.
RVL_HIDSIM_API int reload();
// Stops serving: the backend the environment selects takes over again.
RVL_HIDSIM_API void uninstall();

// Every report that reached or left a simulated device, oldest first. When
// RAVELIN_HID_JOURNAL names a file, each record is also appended to it as one
// JSON line {"path":text,"call":"setFeature"|"getFeature"|"writeOutput"|
// "readInput","data":lower-case hex of the bytes,"error":n}, so that a
// test outside the process reads what its devices saw.
constexpr const char* kJournalVariableName = "RAVELIN_HID_JOURNAL";
RVL_HIDSIM_API std::vector<Record> records();
RVL_HIDSIM_API void clearRecords();

// Faults. device is the index in the scenario's "hid" list, -1 any device.
// The nth call of that kind from now on (1 = the next; 0 = every call) fails
// with error and does not reach the device.
RVL_HIDSIM_API void failCall(Call call, int nth, uint32_t error, int device = -1);
// The nth call of that kind unplugs its device while it runs: the call fails
// with kErrorDeviceNotConnected, as a removal during the transfer does.
RVL_HIDSIM_API void unplugDuring(Call call, int nth, int device = -1);
// Clears every fault.
RVL_HIDSIM_API void clearFaults();

// Removes the device: its handles fail with kErrorDeviceNotConnected (a read
// blocked on one returns so), enumerate() no longer lists it and open() finds
// nothing. Re-plugging lists it again under the same paths; handles from
// before stay dead, as on Windows.
RVL_HIDSIM_API void unplug(int device);
RVL_HIDSIM_API void replug(int device);

// Delivers an input report (report id in byte 0) to every handle opened for
// reading on the device's collection that owns that id. False when no
// collection of the device owns it or the device is unplugged.
RVL_HIDSIM_API bool injectInput(int device, const Bytes& report);
// The handles open for reading on the device's collections now.
RVL_HIDSIM_API int readers(int device);

// The device's memory areas (see above) and command answers.
RVL_HIDSIM_API Bytes memory(int device, int area);
RVL_HIDSIM_API void setMemory(int device, int area, const Bytes& bytes);
RVL_HIDSIM_API void setAnswer(int device, uint8_t command, const Bytes& fiveBytes);
// The next read of that feature report answers exactly these bytes, padded
// with zeros to the report's length (a wrong id, a short or garbled answer);
// getFeatureAnswer() counts only these bytes as answered. Each call queues
// one more answer: the reads of that report take them in turn, and the model
// answers again once they are used up.
RVL_HIDSIM_API void answerNextRead(int device, uint8_t reportId, const Bytes& report);

}  // namespace rvl::hid::sim
