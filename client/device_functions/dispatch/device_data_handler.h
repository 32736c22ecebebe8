#pragma once
// The device engine's entry for configuration requests from the page. The
// dispatcher reads the request's UsbId, checks that the device is attached and
// runs the applier that speaks its protocol as one task on Qt's global thread
// pool. It never answers the page itself: a request it cannot place is dropped
// in silence.
//
// Locks: applyLock is held by one applier run, one macro download or one
// key-function download from its start to its end; it guards deviceFunctions,
// keyTableDocument, currentDeviceKey and servingTicket. It is always taken
// before the device map lock, never while that is held.
//
// Runs start in the order the requests arrived: each placed request draws a
// ticket and its pool task waits for its turn under applyLock, so a "get"
// sent after a "set" never reads before the write is done.
#include "device_functions/devices/device_functions.h"
#include "device_functions/keys/key_table_document.h"
#include "device_functions/keys/macro_event_encoder.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <pugixml.hpp>

#include <atomic>
#include <functional>

class QThread;

class device_data_handler : public QObject {
    Q_OBJECT

public:
    // Every applier takes the request text exactly as the page sent it.
    using Applier = void (device_data_handler::*)(QString request);

    // Lives on thread (started here at the caller's priority), whose event
    // loop receives no work: the slot is called on the main thread and the
    // appliers run on pool threads.
    explicit device_data_handler(QThread* thread);

    // The value of the request's first UsbId key (empty when there is none),
    // with the old mouse firmware id written in upper case turned into the
    // one the devices report.
    static QString requestDeviceKey(const pugi::xml_document& request);

    // MD5 of a whole file as 32 upper-case hexadecimal digits; "" when the
    // file cannot be opened for reading (property_applier_screen.cpp).
    static QString fileMd5Hex(const QString& path);

    // Reports a device status report to the page as "OnDeviceData": the
    // current DPI (byte 2 == 2) or the device status (byte 2 == 3, which
    // also sets the auxiliary interface flag). Nothing calls it yet.
    void sendDeviceStatus(const unsigned char* report);

signals:
    void SigcallbackReasult(bool);

public slots:
    void slot_writeDevice(QString, QString, QString, QString, QString, QString, QString, QString,
                          QString);
    void slot_writeDevice(QString);

private:
    struct DispatchRow {
        const char* usbId;    // null: any other text
        const char* applier;  // the applier's member name
        Applier run;          // null while that applier is not built: its requests are dropped
    };
    static const DispatchRow& dispatchRow(const QString& usbId);
    void runApplier(const DispatchRow& row, const QString& request, quint64 ticket);

    // Holds applyLock from the turn of its ticket on, and hands the turn to
    // the next ticket when it goes. Tickets are drawn on the main thread.
    class ApplyTurn {
    public:
        ApplyTurn(device_data_handler& handler, quint64 ticket);
        ~ApplyTurn();
        ApplyTurn(const ApplyTurn&) = delete;
        ApplyTurn& operator=(const ApplyTurn&) = delete;

    private:
        device_data_handler& handler;
        QMutexLocker lock;
    };

    // ---- Appliers (each row of the dispatch table in the .cpp names one) ----
    // Declare a new applier here and put its member into its row.
    // Property devices: every setting is one numbered property (property_applier*.cpp).
    void applyPropertyConfig(QString request);
    // The keyboard with USB id 0C45:8075: memory images in block transfers (hfd_keyboard_applier.cpp).
    void applyHfdKeyboardConfig(QString request);
    // The PZO mice: one key record per button and profile (pzo_applier.cpp).
    void applyPzoConfig(QString request);
    // The VDR keyboards: VDR property writes and macro slots (vdr_keyboard_applier.cpp).
    void applyVdrKeyboardConfig(QString request);
    // The RGB keyboard, through its library (rgb_keyboard_applier.cpp).
    void applyRgbKeyboardConfig(QString request);
    // The 2.4 GHz wireless mouse, through its library (wireless_mouse_applier.cpp).
    void applyWirelessMouseConfig(QString request);
    // One lighting effect on the devices of a list (sync_lighting_applier.cpp).
    void applySyncLighting(QString request);
    // ---- end of appliers ----

    // Writes the macro of a macro text into the RGB keyboard's macro area.
    void writeKeyboardMacro(const QString& macroText);

    DeviceFunctions deviceFunctions;
    // Key-code table text by table version, as UTF-8: the form a run parses,
    // at half the size of the idle program's copy as QString.
    QMap<QString, QByteArray> keyCodeTables;
    key_table_document keyTableDocument;   // the key-code table the running applier loaded
    QString currentDeviceKey;              // set by the key-function encoders
    QMutex applyLock;
    QWaitCondition applyTurn;          // signalled when servingTicket moves on
    std::atomic<quint64> nextTicket{0};  // drawn by each placed request
    quint64 servingTicket = 0;         // the ticket whose run goes next

public:
    // Tests only: when set, every request the dispatcher places runs as a
    // pool task under applyLock as usual, but calls this with the applier's
    // name and the request text in place of the applier, built or not.
    std::function<void(const char* applier, const QString& request)> applierProbe;

    // ---- Key-code tables (key_code_table.cpp) ----
    // Reads one table file and files its text in keyCodeTables under its
    // Version; a file that does not parse is not filed.
    void loadKeyCodeTable(const QString& path);
    // Loads the three built-in tables (":/drive/D2.0", "D3.0", "D4.0"), as
    // the window does at start.
    void loadBuiltInKeyCodeTables();
    // Parses keyCodeTables[version] into keyTableDocument, replacing what the
    // last run left there; false (and an empty document) when it does not parse.
    bool loadKeyTableDocument(const QString& version);
    // Code / vkCode of the first key of keyTableDocument whose Task equals
    // task exactly (compared as a value); empty when there is none.
    QString keyCode(const QString& task) const;
    QString keyVkCode(const QString& task) const;
    // The device key the key-function encoders noted last.
    const QString& currentDeviceKeyText() const { return currentDeviceKey; }

    // ---- Key-function encoders (key_function_encoder.cpp) ----
    // The PacketText of one key function (type word, value); notes deviceKey
    // as the current device key first. An unknown type gives an empty text.
    QString keyFunctionPacket(const QString& deviceKey, const QString& type, const QString& value);
    // Key codes joined by "," -> 0x02, modifier mask, key, 0.
    static QString comboKeyPacket(const QString& codes);
    // The 8-item DPI pair packet.
    static QString dpiPairPacket(const QString& flag, const QString& x, const QString& y);
    // Dynamic-keystroke flags joined by "," -> one item.
    static QString flagBitsHex(const QString& flags);
    // value as two items, low byte first.
    static QStringList splitWord16Hex(int value);
    // items with "0x00" appended up to count items; longer lists unchanged.
    static QStringList padHexList(QStringList items, int count);

    // ---- Key records of the VDR keyboards and PZO mice ----
    // The macro slots of the VDR keyboards, 200 bytes each.
    static constexpr int kFirstMacroSlot = 181;
    static constexpr int kLastMacroSlot = 200;
    static constexpr int kMacroSlotSize = 200;
    // What a cleared key or button holds: fifteen 0 items.
    static const QString kClearedKeyRecord;
    // The first free macro slot of the device named by the current device
    // key; when none is free all are cleared and probed again, and -1 when
    // the device still has none (vdr_keyboard_applier.cpp).
    int findMacroSlot();
    // Writes one key record (the function of type and task with its play
    // settings) to a button's property in a profile; the seventh and ninth
    // texts are not used. Notes deviceKey as the current device key and loads
    // the "D2.0" table. True when the device took the write; numbers that do
    // not fit their byte or a profile the device lacks are refused, logged
    // (key_function_download.cpp).
    bool downloadKeyFunction(QString deviceKey, QString property, QString profile, QString task, QString type,
                             QString playCount, QString, QString playType, QString);

    // ---- The 0C45:8075 keyboard (hfd_key_entry.cpp, macro_download.cpp) ----
    // The four items of one key of its key matrix for a function element
    // (type and task); another count, often none, when the function has no
    // such form.
    QString encodeHfdKeyEntry(pugi::xml_node element);
    // Writes its macro memory from the page's macro list ("Ver" the device
    // key, "MacroArr" the list's JSON text); on the calling thread, in its
    // turn among the applier runs. A list that is refused is logged and
    // nothing is written.
    void downloadMacros(QString ver, QString macroList);

    // ---- RGB keyboard key functions (rgb_keyboard_applier.cpp) ----
    // The value kb_handler::setKey takes for one key function (type word,
    // value); notes deviceKey as the current device key first. "MACRO"
    // writes the macro to the keyboard and gives the text U+0001.
    QString encodeKeyAssignment(const QString& deviceKey, const QString& type, const QString& value);

    // ---- Macro event encoder (macro_event_encoder.cpp) ----
    // The events of a macro text (the part before the first ":").
    MacroEventList readMacroEvents(const QString& macroText) const;
    // The event records, each followed by ","; deviceKey is not used.
    static QString encodeMacroEvents(const QString& deviceKey, const MacroEventList& events);
};
