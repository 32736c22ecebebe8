#pragma once
// The frames that page events go to, keyed by frame identity (page and frame
// within it), each with the URL it reported at its last load end. Keying by
// identity means two frames that show the same URL both get their event, and
// a frame that loads again is not registered twice. Not locked: its owner
// (ClientHandler) guards it.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

struct FrameKey {
    quint64 page = 0;
    int frame = 0;  // 0: the page's top frame
    bool operator<(const FrameKey& o) const { return page != o.page ? page < o.page : frame < o.frame; }
    bool operator==(const FrameKey& o) const { return page == o.page && frame == o.frame; }
};

class LoadedFrames {
public:
    // Load end: registers the frame or updates its URL.
    void loadEnd(const FrameKey& key, const QString& url) { frames_[key] = url; }
    // The frame navigates away, detaches or closes.
    void remove(const FrameKey& key) { frames_.remove(key); }
    // The whole page goes: its top frame navigates or the page closes.
    void removePage(quint64 page);
    // The frames an event goes to, in key order: all of them, or only those
    // whose current URL contains pageName.
    QVector<FrameKey> chosen(bool onlyPage, const QString& pageName) const;
    int size() const { return frames_.size(); }
    QString url(const FrameKey& key) const { return frames_.value(key); }
    QStringList urls() const { return frames_.values(); }

private:
    QMap<FrameKey, QString> frames_;
};
