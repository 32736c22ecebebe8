#pragma once
// Binding of the device access library (libTarnlink.so): loads it by absolute
// path from the application folder, resolves its 23 entries by name and offers
// one wrapper per entry the program calls. A wrapper whose entry is missing
// answers its failure value without calling.
//
// tarnlinkLock (process-wide, shared by all instances) is held by every
// wrapper from just before its entry call until the entry returns, so one call
// into the library runs at a time. It is never held while another lock is
// taken, and nothing else is taken while it is held.
#include "device_functions/devices/device_table.h"
#include "platform/tarnlink/tarnlink.h"

#include <QLibrary>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>

class QThread;

using TarnlinkBuffer = std::array<unsigned char, rvl::kTarnlinkBufferSize>;

struct TarnlinkEntryTable {
#define RVL_TARNLINK_POINTER(name) name##Fn name = nullptr;
    TARNLINK_ENTRIES(RVL_TARNLINK_POINTER)
#undef RVL_TARNLINK_POINTER
};

class devices_handler : public QObject {
    Q_OBJECT
public:
    // The thread is not used. Loads and resolves the library at once; a failed
    // load is not retried and not reported.
    explicit devices_handler(QThread* thread = nullptr, QObject* parent = nullptr);
    ~devices_handler() override;

    // The library's file name inside the application folder.
    static constexpr const char* kLibraryFileName = "libTarnlink.so";
    // Folder the library is loaded from. Empty (the default) means the
    // application folder of the running QCoreApplication; without one nothing
    // is loaded. Tests point it elsewhere. Affects instances built afterwards.
    static void setLibraryFolder(const QString& folder);
    static QString libraryFolder();

    static QMutex tarnlinkLock;

    // The table dcDevices filled (all 0 when missing or nothing was found).
    DeviceTable dcDevices();
    // Asks for the boot loader's interface. buffer is the caller's 500 bytes;
    // its last UTF-16 unit is set to NUL after the call, so the text read from
    // it always ends inside it. True when the entry answers not 0.
    bool dcDeviceExist(unsigned char* buffer);
    // The NUL-terminated UTF-16LE text of a dcDeviceExist buffer.
    static QString deviceExistPath(const unsigned char* buffer);
    // Reset(path, mode & 0xFF, argument & 0xFF); true when not 0.
    bool Reset(const QString& path, int mode, int argument);
    // Reset(path, 1, 0) when the library offers BootLoader (and Reset).
    void enterBootLoader(const QString& path);
    // dcNotifyDevice(path, data, value); always false.
    bool dcNotifyDevice(const QString& path, unsigned char* data, int value);
    // The write wrappers hand the entry their own copy of the caller's 2048
    // bytes and the index's low 8 bits; true when the entry answers not 0.
    bool dcWriteProperty(const QString& path, const unsigned char* buffer, int length, int index);
    bool dcWritePropertyForVDR(const QString& path, const unsigned char* buffer, int length, int index);
    bool dcWriteStartTr(const QString& path, const unsigned char* buffer, int length, int index);
    bool dcWriteHFDData(const QString& path, const unsigned char* buffer, int length, int index);
    // The 2048 bytes after the entry filled a cleared buffer (all 0 when missing).
    // answered, when given, tells whether the device was read: the entry is
    // there and answered not 0. A read that failed leaves the buffer at 0,
    // which is no value of the device's.
    TarnlinkBuffer dcReadProperty(const QString& path, int length, int index, bool* answered = nullptr);
    TarnlinkBuffer dcReadHFDData(const QString& path, int length, int index);
    // True exactly when the entry answers 0.
    bool dcEraseRom(const QString& path);
    // The entry's answer (1 = chunk written); 0 when missing. buffer: 2048 bytes.
    int dcWriteRom(const QString& path, const unsigned char* buffer, int length, int offset);
    // The entry's answer; 0 when missing. The simulated library answers 1 when
    // the 32-bit sum of the written image bytes 0..length-1 equals check, 0
    // when it differs and -1 for a path that is no boot loader.
    int CheckRom(const QString& path, int length, quint32 check);
    void FinishUpdateRom(const QString& path);
    // UpdateVersion(path, 2, 17); true when not 0.
    bool UpdateVersion(const QString& path);

    bool isLoaded() const { return library_.isLoaded(); }

signals:
    void deviceChanged();

private:
    TarnlinkEntryTable entries_;
    QLibrary library_;
};
