#include "device_functions/keys/key_table_document.h"

#include <cstring>
#include <new>

namespace {

// Calls visit(key, task) for each key element in document order.
template <typename Visit>
void forEachKey(const pugi::xml_document& table, Visit visit) {
    pugi::xml_node node = table.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "key") == 0 &&
            !visit(node, std::string_view(node.attribute("Task").value())))
            return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
}

}  // namespace

bool key_table_document::load(const QByteArray& text) {
    // Before the first load the document is what loading "" gives: empty.
    if (text.isSharedWith(loadedText) || text == loadedText) return loadedOk;

    indexValid = false;
    firstKeyByTask.clear();
    loadedOk = bool(table.load_buffer(text.constData(), size_t(text.size())));
    // A failed parse may leave the part before the fault behind: the run
    // must see an empty table instead.
    if (!loadedOk) table.reset();
    loadedText = text;
    rebuildIndex();
    return loadedOk;
}

void key_table_document::rebuildIndex() {
    try {
        firstKeyByTask.reserve(256);
        forEachKey(table, [this](pugi::xml_node key, std::string_view task) {
            firstKeyByTask.emplace(task, key);  // keeps the first key of a task
            return true;
        });
        indexValid = true;
    } catch (const std::bad_alloc&) {
        firstKeyByTask.clear();
    }
}

pugi::xml_node key_table_document::firstKeyWithTask(std::string_view wanted) const {
    if (indexValid) {
        const auto found = firstKeyByTask.find(wanted);
        return found == firstKeyByTask.end() ? pugi::xml_node() : found->second;
    }
    pugi::xml_node first;
    forEachKey(table, [&](pugi::xml_node key, std::string_view keyTask) {
        if (keyTask != wanted) return true;
        first = key;
        return false;
    });
    return first;
}

QString key_table_document::keyAttribute(const QString& task, const char* attribute) const {
    // Task names are short ASCII words, narrowed here without a UTF-8 copy.
    char ascii[64];
    const int size = task.size();
    bool isAscii = size <= int(sizeof ascii);
    for (int i = 0; isAscii && i < size; ++i) {
        const char16_t c = task.at(i).unicode();
        isAscii = c < 0x80;
        ascii[i] = char(c);
    }
    if (isAscii)
        return QString::fromUtf8(firstKeyWithTask(std::string_view(ascii, size_t(size))).attribute(attribute).value());
    const QByteArray utf8 = task.toUtf8();
    return QString::fromUtf8(
        firstKeyWithTask(std::string_view(utf8.constData(), size_t(utf8.size()))).attribute(attribute).value());
}
