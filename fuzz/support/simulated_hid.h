#pragma once
// The simulated HID backend as the HID targets drive it: its devices loaded
// from a scenario text, the report lengths of their collections as they were
// listed, and the checks both targets make of the reports that crossed.
#include "fuzz_support.h"

#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rvlfuzz {

class SimulatedHid {
public:
    // Loads the devices of scenario afresh (ends the run unless it serves
    // count); their collections are listed the first time.
    void load(const char* scenario, int count)
    {
        std::string error;
        if (rvl::hid::sim::load(scenario, &error) != count)
            fail(__FILE__, __LINE__, QString::fromStdString(error));
        if (listed_.empty())
            for (const rvl::hid::InterfaceInfo& info : rvl::hid::enumerate())
                listed_[info.path] = info;
    }

    // How long a report of the record's kind is in its collection.
    size_t reportLength(const rvl::hid::sim::Record& record) const
    {
        const rvl::hid::InterfaceInfo& info = listed_.at(record.path);
        switch (record.call) {
        case rvl::hid::sim::Call::SetFeature:
        case rvl::hid::sim::Call::GetFeature: return info.featureReportLength;
        case rvl::hid::sim::Call::ReadInput: return info.inputReportLength;
        case rvl::hid::sim::Call::WriteOutput: return info.outputReportLength;
        default: return record.bytes.size();
        }
    }

    // Every report that crossed is as long as its collection's reports of
    // that kind.
    void checkLengths(const std::vector<rvl::hid::sim::Record>& records) const
    {
        for (const rvl::hid::sim::Record& r : records) {
            if (r.error != 0 || r.call == rvl::hid::sim::Call::Open)
                continue;
            FUZZ_CHECK(r.bytes.size() == reportLength(r),
                       QStringLiteral("%1 bytes crossed where the report holds %2 (%3)")
                           .arg(r.bytes.size())
                           .arg(reportLength(r))
                           .arg(QString::fromStdString(r.path)));
        }
    }

private:
    std::map<std::string, rvl::hid::InterfaceInfo> listed_;
};

// True when one of the records is a write of feature report id that the
// device whose paths name vendor ("vid_258a") took, with byte at == value.
inline bool wroteFeature(const std::vector<rvl::hid::sim::Record>& records, const char* vendor, uint8_t id,
                         size_t at, uint8_t value)
{
    for (const rvl::hid::sim::Record& r : records)
        if (r.call == rvl::hid::sim::Call::SetFeature && r.error == 0 && r.path.find(vendor) != std::string::npos &&
            r.bytes.size() > at && r.bytes[0] == id && r.bytes[at] == value)
            return true;
    return false;
}

}  // namespace rvlfuzz
