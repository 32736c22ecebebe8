#pragma once
// One run of the default configuration applier: the devices that speak the
// property protocol, where every setting is one numbered property. The run
// tests a fixed series of element paths in a fixed order; each element found
// becomes property writes (or reads whose values go back to the page), and
// some branches end the run. A run that reaches the end echoes the request.
//
// A run lives for one request, inside the handler's apply lock, and borrows
// the handler's device functions and key-code table; it keeps nothing after.
//
// The branches are split by area: lighting and parameters
// (property_applier_lighting.cpp), keys and DPI (property_applier_keys.cpp),
// screen image, performance and read-backs (property_applier_screen.cpp).
#include "device_functions/appliers/applier_run.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class DeviceFunctions;
class device_data_handler;

class property_applier {
public:
    property_applier(device_data_handler& handler, DeviceFunctions& device);

    // Applies one request text exactly as the page sent it.
    void run(const QString& request);

    // Value forms: how an attribute text becomes a PacketText.
    // The text itself, its digits read as hexadecimal by the byte conversion.
    static QString asIs(const QString& text) { return text; }
    // Decimal number (not a number: 0) as lower-case hexadecimal.
    static QString decimalForm(const QString& text);
    // Six hexadecimal digits as three items (red, green, blue).
    static QString colourForm(const QString& text);

private:
    enum class after { goesOn, ends };
    using Branch = after (property_applier::*)(pugi::xml_node element);
    // Where a step looks: the elements of one path, in document order.
    enum scope { root, topKey, lightMode, lightLeftMode, parameterKey, dpiElement, scopeCount };
    // A step selects the first element of its scope whose name (when given)
    // and action equal the step's.
    struct Step {
        scope where;
        const char* name;
        const char* action;
        Branch branch;
    };
    static const Step steps[];

    // ---- shared by all branches (property_applier.cpp) ----
    // The first node of a compiled path, in document order.
    pugi::xml_node first(const pugi::xpath_query& query) const;
    // The busiest branches walk fixed child paths from the document
    // (walkChildPath, applier_run.h) in place of compiled paths.
    // The first element at the end of path whose action is action (any
    // action when null); a null node when there is none.
    pugi::xml_node firstOnPath(ChildPath path, const char* action = nullptr) const;
    // Writes one property with the run's device key. A failed or refused
    // write is logged and withholds the run's echo.
    bool write(const QString& index, const QString& packet, const QString& length);
    // Read-back text of a property with the run's device key. A read the
    // device did not answer (gone, or the library failed) is logged; answered,
    // when given, tells which it was, since its text is no value of the
    // device's.
    QString read(int index, int length, bool* answered = nullptr);
    // Sends the document, with the values read filled in and the named action
    // texts removed, to the page.
    void reply(const QStringList& actionWords);
    // The lower-case hexadecimal of a decimal text reduced to one byte.
    static QString byteOfDecimal(const QString& text);
    // An attribute's text ("" when missing).
    static QString text(pugi::xml_node node, const char* name);
    // Sets an attribute the element already has; one it lacks is not added.
    static void fill(pugi::xml_node node, const char* name, int value);

    after reset(pugi::xml_node configuration);
    after route(pugi::xml_node key);
    after fullSpeed(pugi::xml_node key);
    after hibernate(pugi::xml_node key);
    after moveLightSwitch(pugi::xml_node key);

    // ---- lighting and parameters (property_applier_lighting.cpp) ----
    after light(pugi::xml_node mode);
    after lightLeft(pugi::xml_node mode);
    after parameters(pugi::xml_node key);
    void perKeyLightTable(pugi::xml_node mode);

    // ---- keys and DPI (property_applier_keys.cpp) ----
    after keySet(pugi::xml_node key);
    after keyRoutes(pugi::xml_node key);
    after keyOverride(pugi::xml_node key);
    after keyDelete(pugi::xml_node key);
    after dpiSet(pugi::xml_node dpi);
    after dpiReadBack(pugi::xml_node dpi);
    // Byte 1 of one input report into value; false when no report came.
    bool readReportByte(int& value);

    // ---- screen image, performance, knob and read-backs (property_applier_screen.cpp) ----
    after performance(pugi::xml_node key);
    after knob(pugi::xml_node key);
    after screenUpload(pugi::xml_node key);
    after screenDelete(pugi::xml_node key);
    after electricity(pugi::xml_node key);
    after resetFlag(pugi::xml_node key);
    after lightReadBack(pugi::xml_node mode);
    // The 16 digest items of the screen file an element's value names.
    static QStringList digestItems(const QString& value);

    device_data_handler& handler;
    DeviceFunctions& device;
    pugi::xml_document document;  // the run's own copy of the request
    QString deviceKey;
    bool allWritesDone = true;  // false once a write failed or was refused
};
