#include "device_functions/request_reading.h"

bool loadRequest(const QString& request, pugi::xml_document& document)
{
    const QByteArray text = request.toUtf8();
    return bool(document.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default, pugi::encoding_utf8));
}

pugi::xml_node firstNode(const pugi::xml_node& root, const pugi::xpath_query& path)
{
    return path.evaluate_node(root).node();
}

pugi::xml_node firstChildElement(pugi::xml_node node)
{
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element)
        child = child.next_sibling();
    return child;
}

int decimalAttribute(pugi::xml_node node, const char* name) { return textAttribute(node, name).toInt(nullptr, 10); }

QString textAttribute(pugi::xml_node node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

void colourPairs(const QString& text, uint8_t pairs[3])
{
    for (int i = 0; i < 3; ++i)
        pairs[i] = uint8_t(text.mid(2 * i, 2).toUInt(nullptr, 16));
}
