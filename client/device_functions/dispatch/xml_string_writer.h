#pragma once
// Collects what pugixml saves into one byte string, so that an answer can be
// edited as text before it goes to the page.
#include <pugixml.hpp>

#include <cstddef>
#include <string>

class xml_string_writer : public pugi::xml_writer {
public:
    std::string result;

    void write(const void* data, size_t size) override;
};
