#include "device_functions/keys/key_code_table.h"

#include "device_functions/dispatch/device_data_handler.h"

#include <QDebug>
#include <QFile>

void initDriveResources() {
    // The data sits in a static library: registering it here also keeps the
    // linker from dropping it.
    static const bool registered = [] {
        Q_INIT_RESOURCE(drive);
        return true;
    }();
    (void)registered;
}

void device_data_handler::loadKeyCodeTable(const QString& path) {
    initDriveResources();
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();

    pugi::xml_document table;
    if (!table.load_buffer(bytes.constData(), size_t(bytes.size()))) return;
    const QString version = QString::fromUtf8(table.child("Driver").attribute("Version").value());
    qDebug() << version;
    // The text decoded as UTF-8 (a faulty sequence becomes U+FFFD), kept in
    // UTF-8 without the room the conversion reserves.
    QByteArray text = QString::fromUtf8(bytes).toUtf8();
    text.squeeze();
    keyCodeTables.insert(version, text);
}

void device_data_handler::loadBuiltInKeyCodeTables() {
    for (const char* table : {":/drive/D2.0", ":/drive/D3.0", ":/drive/D4.0"})
        loadKeyCodeTable(QString::fromLatin1(table));
}

bool device_data_handler::loadKeyTableDocument(const QString& version) {
    return keyTableDocument.load(keyCodeTables.value(version));
}

QString device_data_handler::keyCode(const QString& task) const {
    return keyTableDocument.keyAttribute(task, "Code");
}

QString device_data_handler::keyVkCode(const QString& task) const {
    return keyTableDocument.keyAttribute(task, "vkCode");
}
