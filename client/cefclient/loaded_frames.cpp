#include "cefclient/loaded_frames.h"

void LoadedFrames::removePage(quint64 page)
{
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it.key().page == page)
            it = frames_.erase(it);
        else
            ++it;
    }
}

QVector<FrameKey> LoadedFrames::chosen(bool onlyPage, const QString& pageName) const
{
    QVector<FrameKey> keys;
    for (auto it = frames_.cbegin(); it != frames_.cend(); ++it) {
        if (!onlyPage || it.value().contains(pageName))
            keys.push_back(it.key());
    }
    return keys;
}
