#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <map>

namespace rvl::hid {

const std::vector<uint8_t>& CollectionReports::ids(ReportKind kind) const
{
    switch (kind) {
    case ReportKind::Input:
        return inputIds;
    case ReportKind::Output:
        return outputIds;
    case ReportKind::Feature:
        break;
    }
    return featureIds;
}

uint16_t CollectionReports::length(ReportKind kind) const
{
    switch (kind) {
    case ReportKind::Input:
        return inputLength;
    case ReportKind::Output:
        return outputLength;
    case ReportKind::Feature:
        break;
    }
    return featureLength;
}

bool CollectionReports::hasId(ReportKind kind, uint8_t id) const
{
    const std::vector<uint8_t>& list = ids(kind);
    return std::binary_search(list.begin(), list.end(), id);
}

namespace {

constexpr int kMaxDepth = 32;
constexpr int kMaxPushes = 32;
// A report's length must fit the 16-bit length with its id byte added.
constexpr uint64_t kMaxReportBits = 65534ull * 8;

enum ItemType { Main = 0, Global = 1, Local = 2 };
enum MainTag { Input = 8, Output = 9, Collection = 10, Feature = 11, EndCollection = 12 };
enum GlobalTag { UsagePage = 0, ReportSize = 7, ReportId = 8, ReportCount = 9, Push = 10, Pop = 11 };
enum LocalTag { UsageItem = 0 };

struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

struct UsageValue {
    uint32_t value;
    bool extended;  // 4-byte usage: its page is in the high half
};

// Bit counts per report id of one collection, for the three kinds.
struct Tally {
    std::map<uint8_t, uint64_t> bits[3];
};

class Parser {
public:
    Parser(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    ReportDescriptor run(std::string* error)
    {
        ReportDescriptor result;
        if (!parse(&result)) {
            if (error)
                *error = error_;
            return {};
        }
        if (result.collections.empty() && error)
            *error = "no top-level collection";
        for (CollectionReports& collection : result.collections)
            collection.usesReportIds = result.usesReportIds;
        return result;
    }

private:
    bool fail(const char* why)
    {
        error_ = why;
        return false;
    }

    bool parse(ReportDescriptor* result)
    {
        size_t at = 0;
        while (at < size_) {
            const uint8_t prefix = data_[at++];
            if (prefix == 0xFE)
                return fail("long item");
            const size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
            if (size_ - at < length)
                return fail("truncated item");
            uint32_t value = 0;
            for (size_t i = 0; i < length; ++i)
                value |= uint32_t(data_[at + i]) << (8 * i);
            at += length;
            if (!item((prefix >> 2) & 3, prefix >> 4, value, length, result))
                return false;
        }
        if (depth_ != 0)
            return fail("collection not closed");
        return true;
    }

    bool item(int type, int tag, uint32_t value, size_t length, ReportDescriptor* result)
    {
        switch (type) {
        case Main:
            return mainItem(tag, result);
        case Global:
            return globalItem(tag, value, result);
        case Local:
            if (tag == UsageItem)
                usages_.push_back({value, length == 4});
            return true;
        default:
            return fail("reserved item type");
        }
    }

    bool globalItem(int tag, uint32_t value, ReportDescriptor* result)
    {
        switch (tag) {
        case UsagePage:
            globals_.usagePage = value;
            break;
        case ReportSize:
            globals_.reportSize = value;
            break;
        case ReportCount:
            globals_.reportCount = value;
            break;
        case ReportId:
            if (value == 0 || value > 255)
                return fail("report id outside 1..255");
            if (!result->usesReportIds && sawReportWithoutId_)
                return fail("report without an id before the first report id");
            result->usesReportIds = true;
            globals_.reportId = value;
            break;
        case Push:
            if (stack_.size() >= kMaxPushes)
                return fail("push stack too deep");
            stack_.push_back(globals_);
            break;
        case Pop:
            if (stack_.empty())
                return fail("pop without push");
            globals_ = stack_.back();
            stack_.pop_back();
            break;
        default:
            break;
        }
        return true;
    }

    bool mainItem(int tag, ReportDescriptor* result)
    {
        bool ok = true;
        switch (tag) {
        case Collection:
            if (depth_ == kMaxDepth)
                return fail("collections nested deeper than 32");
            if (depth_++ == 0)
                openTopLevel(result);
            break;
        case EndCollection:
            if (depth_ == 0)
                return fail("end collection without collection");
            if (--depth_ == 0)
                closeTopLevel(result);
            break;
        case Input:
        case Output:
        case Feature:
            ok = report(tag == Input ? 0 : tag == Output ? 1 : 2, result);
            break;
        default:
            break;
        }
        usages_.clear();
        return ok;
    }

    void openTopLevel(ReportDescriptor* result)
    {
        CollectionReports collection;
        if (!usages_.empty()) {
            const UsageValue& usage = usages_.front();
            collection.usagePage = uint16_t(usage.extended ? usage.value >> 16 : globals_.usagePage);
            collection.usage = uint16_t(usage.value);
        }
        result->collections.push_back(collection);
        tally_ = Tally();
    }

    void closeTopLevel(ReportDescriptor* result)
    {
        CollectionReports& collection = result->collections.back();
        std::vector<uint8_t>* lists[3] = {&collection.inputIds, &collection.outputIds, &collection.featureIds};
        uint16_t* lengths[3] = {&collection.inputLength, &collection.outputLength, &collection.featureLength};
        for (int kind = 0; kind < 3; ++kind) {
            uint64_t longest = 0;
            for (const auto& [id, bits] : tally_.bits[kind]) {
                lists[kind]->push_back(id);
                longest = std::max(longest, (bits + 7) / 8);
            }
            *lengths[kind] = tally_.bits[kind].empty() ? 0 : uint16_t(longest + 1);
        }
    }

    bool report(int kind, const ReportDescriptor* result)
    {
        if (!result->usesReportIds)
            sawReportWithoutId_ = true;
        if (depth_ == 0)
            return true;  // outside every collection: no collection owns it
        const uint64_t bits = uint64_t(globals_.reportSize) * globals_.reportCount;
        uint64_t& total = tally_.bits[kind][uint8_t(globals_.reportId)];
        if (bits > kMaxReportBits || total + bits > kMaxReportBits)
            return fail("report longer than 65534 bytes");
        total += bits;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    std::string error_;
    Globals globals_;
    std::vector<Globals> stack_;
    std::vector<UsageValue> usages_;
    int depth_ = 0;
    bool sawReportWithoutId_ = false;
    Tally tally_;
};

}  // namespace

ReportDescriptor parseReportDescriptor(const uint8_t* data, size_t size, std::string* error)
{
    if (!data)
        size = 0;
    return Parser(data, size).run(error);
}

}  // namespace rvl::hid
