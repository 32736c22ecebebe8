#pragma once
// The block transfer of the keyboard with USB id 0C45:8075: a whole memory
// image goes out as a start record, 64-byte data blocks and an end record,
// each kind of image with records and reads of its own. The rows below are
// those kinds; a new kind is a row.
#include <QByteArray>
#include <QString>

class DeviceFunctions;

struct block_transfer {
    const char* name;        // for the log
    const char* startIndex;  // start record: index, byte 0 (null: the caller's), length
    const char* startByte;
    const char* startLength;
    int readIndex;           // the read after the start record (its data is not used)
    int readLength;
    int pauseAfterReadMs;
    const char* blockIndex;  // the index every data block goes to
    const char* endByte;     // byte 0 of the end record (index 2, length 0)
    int endReadLength;       // the read at index 2 after the end record
    const char* finalIndex;  // a final record (byte 0 0, length 0); null: none
};

// The kinds the keyboard takes.
extern const block_transfer kPerKeyLightTransfer;  // 576 bytes
extern const block_transfer kLightModeTransfer;    // 384 bytes, start byte the profile
extern const block_transfer kKeyMatrixTransfer;    // 640 bytes, start byte the profile
extern const block_transfer kMacroTransfer;        // the macro table, a multiple of 64 bytes

constexpr int kTransferBlockSize = 64;

// Sends image (a whole number of blocks; a part block at the end is not
// sent) with the kind's records, reads and pauses (through the sleep seam):
// start record, 10 ms, read, the kind's pause, each block followed by 10 ms,
// 10 ms, end record, 30 ms, read, final record. Every record and block is
// sent whatever the ones before answered, as the keyboard expects the whole
// sequence; true when the device took every one of them, else the failures
// are logged.
bool sendBlockTransfer(DeviceFunctions& device, const QString& deviceKey, const block_transfer& kind,
                       const QString& startByte, const QByteArray& image);
