#pragma once
// What a HID report descriptor says about its top-level collections: the usage
// of each, the report ids it owns per kind of report and the report byte
// lengths the way the Windows HID stack counts them (the longest report of a
// kind plus the report-id byte, which counts also when the device uses no
// report ids).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rvl::hid {

enum class ReportKind { Input, Output, Feature };

struct CollectionReports {
    bool usesReportIds = false;  // the descriptor's reports carry an id byte
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Report ids of each kind that belong to this collection, ascending; empty
    // when the collection has no report of that kind. Without report ids the
    // lists hold the single id 0.
    std::vector<uint8_t> inputIds, outputIds, featureIds;
    uint16_t inputLength = 0, outputLength = 0, featureLength = 0;

    const std::vector<uint8_t>& ids(ReportKind kind) const;
    uint16_t length(ReportKind kind) const;
    bool hasId(ReportKind kind, uint8_t id) const;
};

struct ReportDescriptor {
    bool usesReportIds = false;
    std::vector<CollectionReports> collections;  // in descriptor order
};

// Parses a report descriptor. A descriptor that is truncated, nests deeper
// than 32 collections, holds a long item, an unbalanced collection or push,
// a report id of 0 or a report longer than 65534 bytes is unusable as a whole:
// the result has no collection and *error (when given) says why.
ReportDescriptor parseReportDescriptor(const uint8_t* data, size_t size, std::string* error = nullptr);

}  // namespace rvl::hid
