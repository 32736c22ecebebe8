#pragma once
// Reading a configuration request the way the library appliers (RGB keyboard,
// wireless mouse, several-device lighting) read it: the text parsed as UTF-8,
// numbers as decimal, colours as three hexadecimal pairs, a missing or
// unreadable part as 0.
#include <QString>

#include <pugixml.hpp>

#include <cstdint>

// The elements the library appliers act on, by the paths they share.
struct RequestElements {
    explicit RequestElements(const pugi::xml_document& request);
    bool reset;                // /configuration[@action='reset'] exists
    pugi::xml_node lightSet;   // /configuration/light/mode[@action='set']
    pugi::xml_node lightMode;  // whose keys count: /configuration/light/mode[@index=0] after a reset, else lightSet
    pugi::xml_node keySet;     // /configuration/key[@action='set']
    pugi::xml_node keyDelete;  // /configuration/key[@action='delete']
};

// Parses the request text into document; false when it does not parse.
bool loadRequest(const QString& request, pugi::xml_document& document);
// The first node of a constant path; a null node when there is none.
pugi::xml_node firstNode(const pugi::xml_node& root, const pugi::xpath_query& path);
// The first child that is an element; a null node when there is none.
pugi::xml_node firstChildElement(pugi::xml_node node);
// An attribute as a decimal number; missing or not a number: 0.
int decimalAttribute(pugi::xml_node node, const char* name);
// An attribute's text, "" when missing.
QString textAttribute(pugi::xml_node node, const char* name);
// "rrggbb": pairs[0..2] = the three pairs of hexadecimal digits, in order; a
// pair the text does not hold, or holds digits no number is read from, is 0.
void colourPairs(const QString& text, uint8_t pairs[3]);
