#pragma once
// The page-event senders as the device engine and the shell see them. The
// browser client (ClientHandler) implements this interface and installs itself
// as `clientHandler`; tests install a recording implementation. Every sender
// may be called from any thread.
#include <QString>

class PageEventSink {
public:
    virtual ~PageEventSink() = default;
    virtual void sendDeviceData(const QString& text) = 0;                   // "OnDeviceData"
    virtual void sendHotKey(const QString& keyName) = 0;                    // "HotKeyMsg"
    virtual void sendDevicesChanged() = 0;                                  // "DevicesChanged", 0
    virtual void sendSaveXmlNotice(const QString& xml) = 0;                 // "OnNotifySaveXml"
    virtual void sendUpdateState(const QString& progress) = 0;              // "RefreshUpdateState"
    virtual void sendDownloadState(qint64 total, qint64 received, const QString& path) = 0;  // "RefreshDownState"
    virtual void sendMusicData(const QString& text) = 0;                    // "OnRGBMusicData"
};

// The process-wide sender, or null before start-up made the client and after
// exit released it. Callers test for null: events without a client are lost.
PageEventSink* clientHandler();
// Installs the sender (null clears it); returns the previous one.
PageEventSink* setClientHandler(PageEventSink* sink);
