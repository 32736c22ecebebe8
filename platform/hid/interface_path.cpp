// Interface paths and collection numbering in the Windows form, shared by the
// backends so that the libraries' patterns meet one spelling.
#include "platform/hid/hid_backend.h"

#include <cstdio>

namespace rvl::hid {

std::string interfacePath(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection,
                          const std::string& instance)
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "\\\\?\\hid#vid_%04x&pid_%04x", vendorId, productId);
    if (interfaceNumber >= 0)
        n += std::snprintf(text + n, sizeof text - n, "&mi_%02x", interfaceNumber & 0xFF);
    if (collection > 0)
        std::snprintf(text + n, sizeof text - n, "&col%02u", unsigned(collection) % 100);
    return std::string(text) + "#" + instance + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

std::string instanceText(const std::string& key)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : key)
        hash = (hash ^ c) * 16777619u;
    char text[24];
    std::snprintf(text, sizeof text, "7&%08x&0", unsigned(hash));
    return text;
}

std::vector<Collection> interfaceCollections(const ReportDescriptor& descriptor, uint16_t vendorId,
                                             uint16_t productId, int interfaceNumber,
                                             const std::string& instance)
{
    std::vector<Collection> list;
    const bool numbered = descriptor.collections.size() > 1;
    for (size_t i = 0; i < descriptor.collections.size(); ++i) {
        Collection entry;
        entry.reports = descriptor.collections[i];
        InterfaceInfo& info = entry.info;
        char index[8];
        std::snprintf(index, sizeof index, "&%04zx", i & 0xFFFF);
        info.collection = numbered ? int(i + 1) : 0;
        info.path = interfacePath(vendorId, productId, interfaceNumber, info.collection, instance + index);
        info.vendorId = vendorId;
        info.productId = productId;
        info.interfaceNumber = interfaceNumber;
        info.usagePage = entry.reports.usagePage;
        info.usage = entry.reports.usage;
        info.inputReportLength = entry.reports.inputLength;
        info.outputReportLength = entry.reports.outputLength;
        info.featureReportLength = entry.reports.featureLength;
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace rvl::hid
