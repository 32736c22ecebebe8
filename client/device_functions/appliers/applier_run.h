#pragma once
// What one run of a keyboard or mouse applier shares with the others: its own
// parsed copy of the request, the device key, element selection along fixed
// child paths, device writes that log what they refuse, and whether the run
// did all that it was asked to.
//
// A run tells the page its settings are on the device only when every write
// went through and nothing the page asked for was refused: whatever is
// refused is logged, and the run then keeps quiet.
#include <QString>

#include <pugixml.hpp>

#include <cstddef>

class DeviceFunctions;

// A path of child element names from the document, ended by a null; fixed
// by the code, so nothing from a request ever becomes part of it.
using ChildPath = const char* const*;

// Hands each element at the end of path below parent to visit, in document
// order, until visit returns true; false when it never did. A template, so
// that the visit is inlined: a run walks these paths for every step.
template <typename Visit>
bool walkChildPath(pugi::xml_node parent, ChildPath path, Visit&& visit)
{
    // Only elements are steps of a path; a processing instruction may carry
    // the same name.
    for (pugi::xml_node child = parent.child(*path); child; child = child.next_sibling(*path)) {
        if (child.type() != pugi::node_element)
            continue;
        if (path[1] ? walkChildPath(child, path + 1, visit) : visit(child))
            return true;
    }
    return false;
}

// Whether any attribute of the element called name is value, as a path's
// [@name='...'] test has it.
bool elementHasAttribute(pugi::xml_node element, const char* name, const char* value);
// Whether any "action" attribute of the element is action, as a path's
// [@action='...'] test has it.
bool elementHasAction(pugi::xml_node element, const char* action);

// How a step leaves the run.
enum class step_end { goesOn, ends };

// One step of an applier: the first element at the end of path whose name
// (any when null) and action (any when null) match goes to the branch.
template <class Applier>
struct applier_step {
    ChildPath path;
    const char* name;
    const char* action;
    step_end (Applier::*branch)(pugi::xml_node element);
};

class applier_run {
public:
    explicit applier_run(DeviceFunctions& device) : device(device) {}

    // Parses the request (UTF-8, default options); false when it does not.
    bool parse(const QString& request);

    // The first element at the end of path with that name and action.
    pugi::xml_node first(ChildPath path, const char* name = nullptr, const char* action = nullptr) const;

    // Runs the steps in order, each on its first matching element; false when
    // a branch ended the run.
    template <class Applier, std::size_t N>
    bool runSteps(Applier& applier, const applier_step<Applier> (&steps)[N]) const
    {
        for (const applier_step<Applier>& step : steps) {
            const pugi::xml_node element = first(step.path, step.name, step.action);
            if (element && (applier.*step.branch)(element) == step_end::ends)
                return false;
        }
        return true;
    }

    // An attribute's text ("" when missing).
    static QString text(pugi::xml_node node, const char* name);
    // The first child element (a key's function element).
    static pugi::xml_node firstChildElement(pugi::xml_node node);
    // A decimal number within low..high, or false.
    static bool boundedNumber(const QString& text, int low, int high, int* value);

    using Writer = bool (DeviceFunctions::*)(const QString& deviceKey, const QString& index, const QString& packet,
                                             const QString& length);
    // One property write with the run's device key. The property must be a
    // decimal number the device can address (0..255): any other would reach
    // another property through its low byte. A refused or failed write is
    // logged and counts against the run.
    bool write(Writer writer, const QString& index, const QString& packet, const QString& length);

    // Logs what the run would not do and counts it against the run.
    void refuse(const QString& what);
    // Counts a failure that was logged elsewhere against the run.
    void failed() { allDone = false; }
    bool everythingDone() const { return allDone; }

    // The active profile's number when it lies within 1 and the device's
    // profile count; otherwise logs why and answers 0.
    int profileOf(const QString& text);

    DeviceFunctions& device;
    pugi::xml_document document;  // the run's own copy of the request
    QString deviceKey;

private:
    bool allDone = true;
};

// The number of profiles of an attached device: its record's ProfileCount,
// else the count the device scan files for the families it reads.
int deviceProfileCount(const QString& deviceKey);
