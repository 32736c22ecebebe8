#include "libs/ledbridge/ombrel.h"

#include "libs/ledbridge/tessaly_component.h"
#include "platform/hid/hid_port.h"

#include <exception>
#include <string>

namespace {

// A new Class1 per call; the object ends with the call, whatever setLed did.
class Class1 {
public:
    explicit Class1(const TessalyComponent& component) : component_(component), object_(component.create()) {}
    ~Class1() { component_.release(object_); }
    Class1(const Class1&) = delete;
    Class1& operator=(const Class1&) = delete;

    void setLed(int32_t a, int32_t b, int32_t c, int32_t d) { component_.setLed(object_, a, b, c, d); }

private:
    const TessalyComponent& component_;
    TessalyClass1* object_;
};

void traceFailure(const char* what) { rvl::hid::debugOutput((std::string("setLedRGB failed: ") + what).c_str()); }

}  // namespace

void setLedRGB(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // A C caller cannot take an exception: the component's failures end here.
    try {
        Class1 object{tessalyComponent()};
        object.setLed(a, b, c, d);
    } catch (const std::exception& error) {
        traceFailure(error.what());
    } catch (...) {
        traceFailure("the lighting component failed");
    }
}
