#include "device_functions/dispatch/request_reading.h"

#include <algorithm>

bool loadRequest(const QString& request, pugi::xml_document& document)
{
    const QByteArray text = request.toUtf8();
    return bool(document.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default, pugi::encoding_utf8));
}

int elementDepth(const pugi::xml_node& document, int limit)
{
    // Without recursion: the depth to measure is what nobody has checked yet.
    int deepest = 0;
    int depth = 1;
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            deepest = std::max(deepest, depth);
            if (deepest > limit)
                return deepest;
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        }
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (!node || node == document)
                return deepest;
        }
        node = node.next_sibling();
    }
    return deepest;
}

RequestElements::RequestElements(const pugi::xml_document& request)
{
    // Constant paths, compiled once: nothing from a request becomes part of them.
    static const pugi::xpath_query resetPath("/configuration[@action='reset']");
    static const pugi::xpath_query lightSetPath("/configuration/light/mode[@action='set']");
    static const pugi::xpath_query firstModePath("/configuration/light/mode[@index=0]");
    static const pugi::xpath_query keySetPath("/configuration/key[@action='set']");
    static const pugi::xpath_query keyDeletePath("/configuration/key[@action='delete']");
    reset = firstNode(request, resetPath);
    lightSet = firstNode(request, lightSetPath);
    lightMode = lightSet && reset ? firstNode(request, firstModePath) : lightSet;
    keySet = firstNode(request, keySetPath);
    keyDelete = firstNode(request, keyDeletePath);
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
