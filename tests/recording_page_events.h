#pragma once
// A page-event sink for tests: records every event with its name and values.
#include "common/page_events.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVector>

struct RecordedPageEvent {
    QString name;
    QStringList values;
    bool operator==(const RecordedPageEvent& o) const { return name == o.name && values == o.values; }
};

class RecordingPageEvents : public PageEventSink {
public:
    RecordingPageEvents() : previous_(setClientHandler(this)) {}
    ~RecordingPageEvents() override { setClientHandler(previous_); }

    void sendDeviceData(const QString& text) override { add("OnDeviceData", {text}); }
    void sendHotKey(const QString& keyName) override { add("HotKeyMsg", {keyName}); }
    void sendDevicesChanged() override { add("DevicesChanged", {"0"}); }
    void sendSaveXmlNotice(const QString& xml) override { add("OnNotifySaveXml", {xml}); }
    void sendUpdateState(const QString& progress) override { add("RefreshUpdateState", {progress}); }
    void sendDownloadState(qint64 total, qint64 received, const QString& path) override
    {
        add("RefreshDownState", {QString::number(qint32(total)), QString::number(qint32(received)), path});
    }
    void sendMusicData(const QString& text) override { add("OnRGBMusicData", {text}); }

    QVector<RecordedPageEvent> events() const
    {
        QMutexLocker lock(&mutex_);
        return events_;
    }
    void clear()
    {
        QMutexLocker lock(&mutex_);
        events_.clear();
    }

private:
    void add(const QString& name, const QStringList& values)
    {
        QMutexLocker lock(&mutex_);
        events_.push_back({name, values});
    }
    mutable QMutex mutex_;  // guards events_
    QVector<RecordedPageEvent> events_;
    PageEventSink* previous_;
};
