// What a configuration request may hold: one deeper or larger than any page
// request is refused by the dispatcher, logged, and reaches no applier, no
// device and no page; one just inside the bounds is applied as usual. The
// request is a battery read-back, whose answer saves the whole document.
#include "applier_fixture.h"

#include "device_functions/dispatch/request_reading.h"

namespace {

const char* const kKey = "TJN-ZKC-V1.2.0";
const std::string kBattery = "<key name=\"Electricity\" index=\"7\" length=\"2\" value=\"\" action=\"set\"/>";

// The battery read-back with levels more elements nested below the root.
std::string nested(int levels) { return configuration(kKey, kBattery + repeated("<a>", levels) + repeated("</a>", levels)); }

// The battery read-back padded to exactly bytes bytes.
std::string sized(int bytes)
{
    const std::string bare = configuration(kKey, kBattery, " pad=\"\"");
    return configuration(kKey, kBattery, " pad=\"" + std::string(size_t(bytes) - bare.size(), 'x') + "\"");
}

class RequestBoundsTest : public ApplierTest {};

TEST_F(RequestBoundsTest, RequestsBeyondTheBoundsReachNoApplier)
{
    struct Case {
        const char* name;
        std::string request;
        bool applied;
        const char* logged;
    } cases[] = {
        // The root is the first level.
        {"deepest allowed", nested(kMaxRequestDepth - 1), true, ""},
        {"one level deeper", nested(kMaxRequestDepth), false, "its elements are nested more than 32 deep"},
        {"40 levels", nested(40), false, "its elements are nested more than 32 deep"},
        {"12,000 levels", nested(12000), false, "its elements are nested more than 32 deep"},
        {"largest allowed", sized(kMaxRequestBytes), true, ""},
        {"one byte more", sized(kMaxRequestBytes + 1), false, "1048577 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(kKey, {{7, "5701"}});
        logRingReset();
        apply(c.request);
        if (c.applied) {
            EXPECT_EQ(library->calls(), std::vector<std::string>{"dcReadProperty 7 2"});
            ASSERT_EQ(events.events().size(), 1);
            EXPECT_NE(events.events()[0].values.value(0).indexOf("value=\"87,1\""), -1) << "no battery answer";
        } else {
            EXPECT_TRUE(library->calls().empty()) << library->calls().front();
            EXPECT_TRUE(events.events().isEmpty()) << "the page got an answer";
            expectLogged(std::string("Configuration request refused: ") + c.logged);
        }
    }
}

}  // namespace
