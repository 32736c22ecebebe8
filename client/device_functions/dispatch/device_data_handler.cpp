#include "device_functions/dispatch/device_data_handler.h"

#include "common/log_ring.h"
#include "common/page_events.h"
#include "device_functions/appliers/applier_run.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_scan.h"
#include "device_functions/dispatch/request_reading.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <new>

device_data_handler::device_data_handler(QThread* thread) : QObject(nullptr)
{
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

QString device_data_handler::requestDeviceKey(const pugi::xml_document& request)
{
    // The first /configuration/key[@name='UsbId'], found by walking the
    // fixed path: evaluating the query costs a short run more than its
    // writes do. Any "name" attribute of the key may be the one, as in the
    // query.
    static const char* const keyPath[] = {"configuration", "key", nullptr};
    pugi::xml_node key;
    walkChildPath(request, keyPath, [&key](pugi::xml_node candidate) {
        if (!elementHasAttribute(candidate, "name", "UsbId"))
            return false;
        key = candidate;
        return true;
    });
    QString value = QString::fromUtf8(key.attribute("value").as_string());
    // Older mouse firmware reports a fifth version digit that its records do
    // not carry; the devices are filed without it.
    value.replace(QStringLiteral("QWT-GMC-V1.1.0.6"), QStringLiteral("QWT-GMC-V1.1.0"), Qt::CaseSensitive);
    return value;
}

const device_data_handler::DispatchRow& device_data_handler::dispatchRow(const QString& usbId)
{
    // Tested in this order, the first match wins. To add an applier, put its
    // member in place of nullptr in its row(s).
    static const DispatchRow rows[] = {
        {"0C458075", "applyHfdKeyboardConfig", &device_data_handler::applyHfdKeyboardConfig},
        {"05AC024F", "applyRgbKeyboardConfig", &device_data_handler::applyRgbKeyboardConfig},
        {"258A002E", "applyWirelessMouseConfig", &device_data_handler::applyWirelessMouseConfig},
        {"SYNC", "applySyncLighting", &device_data_handler::applySyncLighting},
        {"PZO-ZMC-V1.2.0", "applyPzoConfig", &device_data_handler::applyPzoConfig},
        {"PZO-ZMC-V1.1.0", "applyPzoConfig", &device_data_handler::applyPzoConfig},
        {"VDR-ZKC-V1.1.0", "applyVdrKeyboardConfig", &device_data_handler::applyVdrKeyboardConfig},
        {nullptr, "applyPropertyConfig", &device_data_handler::applyPropertyConfig},
    };
    for (const DispatchRow& row : rows) {
        if (!row.usbId || usbId == QLatin1String(row.usbId))
            return row;
    }
    Q_UNREACHABLE();
}

void device_data_handler::slot_writeDevice(QString request)
{
    try {
        // One check here bounds the work of every applier, and of its answer.
        const QByteArray text = request.toUtf8();
        if (text.size() > kMaxRequestBytes) {
            logPrintf("Configuration request refused: %d bytes, more than the %d a request may hold\n", text.size(),
                      kMaxRequestBytes);
            return;
        }
        pugi::xml_document document;
        if (!document.load_buffer(text.constData(), static_cast<size_t>(text.size()),
                                  pugi::parse_default, pugi::encoding_utf8))
            return;
        if (elementDepth(document, kMaxRequestDepth) > kMaxRequestDepth) {
            logPrintf("Configuration request refused: its elements are nested more than %d deep\n",
                      kMaxRequestDepth);
            return;
        }
        QString usbId = requestDeviceKey(document);
        if (usbId.isEmpty())
            return;
        usbId = usbId.toUpper();
        // "SYNC" names several devices at once and needs no record of its own.
        if (usbId != QLatin1String("SYNC") && lookupDevice(usbId).isEmpty())
            return;
        const DispatchRow& row = dispatchRow(usbId);
        if (!row.run && !applierProbe)
            return;
        // Nobody waits for the run or reads its end.
        const quint64 ticket = nextTicket++;
        try {
            QtConcurrent::run(QThreadPool::globalInstance(),
                              [this, &row, request, ticket] { runApplier(row, request, ticket); });
        } catch (const std::bad_alloc&) {
            // No task holds the ticket: hand it back, or every later run
            // would wait for its turn for ever. Requests are placed on one
            // thread, so no later ticket has been drawn in the meantime.
            quint64 drawn = ticket + 1;
            nextTicket.compare_exchange_strong(drawn, ticket);
        }
    } catch (const pugi::xpath_exception&) {
    } catch (const std::bad_alloc&) {
    }
}

device_data_handler::ApplyTurn::ApplyTurn(device_data_handler& handler, quint64 ticket)
    : handler(handler), lock(&handler.applyLock)
{
    while (handler.servingTicket != ticket)
        handler.applyTurn.wait(&handler.applyLock);
}

device_data_handler::ApplyTurn::~ApplyTurn()
{
    ++handler.servingTicket;
    handler.applyTurn.wakeAll();
}

void device_data_handler::runApplier(const DispatchRow& row, const QString& request, quint64 ticket)
{
    // Runs of one handler share its key-code document, current device key and
    // device functions, so they wait for each other here, in arrival order.
    ApplyTurn turn(*this, ticket);
    try {
        if (applierProbe)
            applierProbe(row.applier, request);
        else if (row.run)
            (this->*row.run)(request);
    } catch (const pugi::xpath_exception&) {
        // A query that pugixml refuses ends this request only.
    } catch (const std::bad_alloc&) {
        // So does a document too large to work on.
    }
}

void device_data_handler::slot_writeDevice(QString deviceKey, QString property, QString profile, QString task,
                                           QString type, QString playCount, QString seventh, QString playType,
                                           QString ninth)
{
    bool result = false;
    {
        ApplyTurn turn(*this, nextTicket++);
        try {
            result = downloadKeyFunction(deviceKey, property, profile, task, type, playCount, seventh, playType, ninth);
        } catch (const std::bad_alloc&) {
        }
    }
    emit SigcallbackReasult(result);
}

void device_data_handler::sendDeviceStatus(const unsigned char* report)
{
    qDebug() << 123;
    QJsonObject status{{"DeviceStatus", -1}, {"CurDpi", -1}};
    if (report[2] == 2) {
        status["CurDpi"] = QString::number(report[3], 16);
    } else if (report[2] == 3) {
        status["DeviceStatus"] = report[3];
        setAuxiliaryInterfaceFlag(report[3] == 1);
    }
    if (PageEventSink* sink = clientHandler())
        sink->sendDeviceData(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)));
}
