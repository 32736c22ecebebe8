#pragma once
// Reading a configuration request the way the library appliers (RGB keyboard,
// wireless mouse, several-device lighting) read it: the text parsed as UTF-8,
// numbers as decimal, colours as three hexadecimal pairs, a missing or
// unreadable part as 0.
#include <QString>

#include <pugixml.hpp>

#include <cstdint>

// What a configuration request may hold; the dispatcher refuses anything
// beyond. The templates nest their elements four deep (configuration, light,
// mode, key), and the largest request the page makes (a keyboard template
// with every key's colour) is some 41 KB. Bounds well above both still keep
// every document's work small: an answer saves the document with one tab a
// level on every line, so its size grows with the depth times the number of
// elements, and a document nested thousands deep would take gigabytes.
constexpr int kMaxRequestDepth = 32;           // levels of elements, the root counting as one
constexpr int kMaxRequestBytes = 1024 * 1024;  // the request's UTF-8 text

// The elements the library appliers act on, by the paths they share.
struct RequestElements {
    explicit RequestElements(const pugi::xml_document& request);
    bool reset;                // /configuration[@action='reset'] exists
    pugi::xml_node lightSet;   // /configuration/light/mode[@action='set']
    pugi::xml_node lightMode;  // whose keys count: /configuration/light/mode[@index=0] after a reset, else lightSet
    pugi::xml_node keySet;     // /configuration/key[@action='set']
    pugi::xml_node keyDelete;  // /configuration/key[@action='delete']
};

// How deep the elements of a parsed document nest (its root element alone: 1);
// the walk stops at the first element deeper than limit, whose depth it
// answers.
int elementDepth(const pugi::xml_node& document, int limit);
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
