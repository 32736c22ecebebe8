#include "device_functions/key_code_table.h"

#include "device_functions/device_data_handler.h"

#include <QDebug>
#include <QFile>

#include <cstring>

void initDriveResources() {
    // The data sits in a static library: registering it here also keeps the
    // linker from dropping it.
    static const bool registered = [] {
        Q_INIT_RESOURCE(drive);
        return true;
    }();
    (void)registered;
}

namespace {

// The first key element in document order whose Task equals task. The task
// is compared as a value: quotes or brackets in a name from the page are
// plain characters here, never query syntax.
pugi::xml_node firstKeyWithTask(const pugi::xml_document& table, const QString& task) {
    const QByteArray wanted = task.toUtf8();
    pugi::xml_node node = table.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "key") == 0 &&
            std::strcmp(node.attribute("Task").value(), wanted.constData()) == 0)
            return node;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    return pugi::xml_node();
}

}  // namespace

void device_data_handler::loadKeyCodeTable(const QString& path) {
    initDriveResources();
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();

    pugi::xml_document table;
    if (!table.load_buffer(bytes.constData(), size_t(bytes.size()))) return;
    const QString version = QString::fromUtf8(table.child("Driver").attribute("Version").value());
    qDebug() << version;
    keyCodeTables.insert(version, QString::fromUtf8(bytes));
}

bool device_data_handler::loadKeyTableDocument(const QString& version) {
    const QByteArray text = keyCodeTables.value(version).toUtf8();
    if (keyTableDocument.load_buffer(text.constData(), size_t(text.size()))) return true;
    // A failed parse may leave the part before the fault behind: the run
    // must see an empty table instead.
    keyTableDocument.reset();
    return false;
}

QString device_data_handler::keyCode(const QString& task) const {
    return QString::fromUtf8(firstKeyWithTask(keyTableDocument, task).attribute("Code").value());
}

QString device_data_handler::keyVkCode(const QString& task) const {
    return QString::fromUtf8(firstKeyWithTask(keyTableDocument, task).attribute("vkCode").value());
}
