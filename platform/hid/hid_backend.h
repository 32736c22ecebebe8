#pragma once
// The inside of the HID port layer: what a backend (hidraw, simulated)
// provides behind the functions of hid_port.h. The front checks handles,
// access, buffer lengths and report ids, keeps the per-thread error and
// serialises close() against calls in flight; a backend only moves reports.
#include "platform/hid/hid_port.h"
#include "platform/hid/report_descriptor.h"

#include <memory>

namespace rvl::hid {

// One top-level collection as a backend lists it.
struct Collection {
    InterfaceInfo info;
    CollectionReports reports;
    std::string location;  // the backend's own name of the device (hidraw node, simulated device)
};

// An open collection. Calls may come from several threads at once; wake() in
// particular arrives while another thread is inside readInput().
class OpenCollection {
public:
    virtual ~OpenCollection() = default;
    // The buffers are at least the collection's report length of their kind,
    // and length is exactly that; report[0] is one of the collection's ids.
    // Each returns kErrorSuccess or the error of the failure.
    virtual uint32_t setFeature(const uint8_t* report, size_t length) = 0;
    // The feature report read, and the length of the device's answer.
    virtual uint32_t getFeatureAnswer(uint8_t* report, size_t length, size_t* answered) = 0;
    virtual uint32_t writeOutput(const uint8_t* report, size_t length) = 0;
    // One input report of this collection, zero-padded to length; returns
    // length, 0 with *error kErrorTimeout or kErrorOperationAborted, or -1.
    virtual int readInput(uint8_t* buffer, size_t length, int timeoutMs, uint32_t* error) = 0;
    // Ends a read that is blocked now; later reads are not affected.
    virtual void wake() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::vector<Collection> enumerate() = 0;
    // Opens the collection with that path (as enumerate() lists it).
    virtual std::unique_ptr<OpenCollection> open(const Collection& collection, bool readAccess, uint32_t* error) = 0;
};

// Replaces the process's backend (the simulator installs itself through it);
// nullptr goes back to the one the environment selects. Handles opened on the
// previous backend must be closed first.
RVL_HID_API void installBackend(Backend* backend);

// "\\?\hid#vid_258a&pid_002e&mi_01&col02#<instance>#{4d1e55b2-...}": the
// Windows form of an interface path; interfaceNumber < 0 and collection 0
// leave their parts out.
std::string interfacePath(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection,
                          const std::string& instance);

// "7&<8 hex digits>&0": the instance part of a path, the same for the same key.
std::string instanceText(const std::string& key);

// The entries of one interface's report descriptor, numbered as Windows does
// ("&colNN" only when the interface holds more than one collection).
std::vector<Collection> interfaceCollections(const ReportDescriptor& descriptor, uint16_t vendorId,
                                             uint16_t productId, int interfaceNumber,
                                             const std::string& instance);

}  // namespace rvl::hid
