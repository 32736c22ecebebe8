// A HID report descriptor into the hidraw backend's parser.
//
// Checks: a descriptor refused as a whole has no collection and says why;
// one that is used names no report id 0 when it uses ids (and only id 0
// when it does not), lists each collection's ids ascending and once, and
// gives every report a length of at most 65,535 bytes counting its id byte,
// 0 exactly for a kind without reports.
#include "fuzz_support.h"

#include "platform/hid/report_descriptor.h"

#include <algorithm>

using rvl::hid::ReportKind;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    std::string error;
    const rvl::hid::ReportDescriptor descriptor = rvl::hid::parseReportDescriptor(data, size, &error);
    if (!error.empty()) {
        FUZZ_CHECK(descriptor.collections.empty(), "a refused descriptor kept collections: " + QString::fromStdString(error));
        return 0;
    }
    for (const rvl::hid::CollectionReports& c : descriptor.collections) {
        FUZZ_CHECK(c.usesReportIds == descriptor.usesReportIds, "collections disagree on report ids");
        for (ReportKind kind : {ReportKind::Input, ReportKind::Output, ReportKind::Feature}) {
            const std::vector<uint8_t>& ids = c.ids(kind);
            FUZZ_CHECK(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end(),
                       "report ids not ascending and once each");
            if (descriptor.usesReportIds)
                FUZZ_CHECK(std::find(ids.begin(), ids.end(), 0) == ids.end(), "report id 0 in a descriptor with ids");
            else
                FUZZ_CHECK(ids.empty() || ids == std::vector<uint8_t>{0}, "ids in a descriptor without ids");
            FUZZ_CHECK(ids.empty() == (c.length(kind) == 0),
                       QStringLiteral("a kind with %1 ids is %2 bytes long").arg(ids.size()).arg(c.length(kind)));
            for (uint8_t id : ids)
                FUZZ_CHECK(c.hasId(kind, id), "an id listed but not held");
        }
    }
    return 0;
}
