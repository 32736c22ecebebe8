#include "features/audio_data.h"

#include "common/log_ring.h"
#include "common/page_events.h"
#include "device_functions/devices/device_functions.h"
#include "platform/sleep.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace {

QString twoDigits(int minutes, int seconds)
{
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// The player owns its texts and need not end them where we expect: read at
// most kMaxTagBytes of each.
QString tagText(const char* text)
{
    return text ? QString::fromUtf8(text, int(strnlen(text, AudioData::kMaxTagBytes))) : QString();
}

QJsonArray numbers(const std::array<int, AudioData::kBins>& bins)
{
    QJsonArray array;
    for (int value : bins)
        array.append(value);
    return array;
}

}  // namespace

AudioData::AudioData(std::unique_ptr<rvl::AudioPlayer> player, DeviceFunctions* devices, int refreshMs,
                     QObject* parent)
    : QObject(parent), player_(std::move(player)), devices_(devices)
{
    refreshTimer_.setInterval(refreshMs);
    connect(&refreshTimer_, SIGNAL(timeout()), this, SLOT(refreshDatas()));
}

AudioData::~AudioData() = default;

void AudioData::SetSource(const QString& path, const QString& deviceKey)
{
    deviceKey_ = deviceKey;
    sourcePath_ = path;
    if (!player_->open(path, rvl::AudioPlayer::kFileFormat))
        logPrintf("file open failed %s\n", player_->lastError().toUtf8().constData());
}

void AudioData::setSourceHTTP(const QString&) {}

void AudioData::SetMute(const QString& left, const QString& right) { SetPlayerVolume(left, right); }

void AudioData::SetPlayerVolume(const QString& left, const QString& right)
{
    leftVolume_ = left.toInt(nullptr, 10);
    rightVolume_ = right.toInt(nullptr, 10);
    player_->setVolume(leftVolume_, rightVolume_);
}

void AudioData::PlayMusic()
{
    player_->play();
    setPlaying(true, true);
}

void AudioData::ResumeMusic()
{
    player_->resume();
    setPlaying(true, false);
}

void AudioData::pauseMusic()
{
    player_->pause();
    setPlaying(false, true);
}

void AudioData::stopMusic()
{
    player_->stop();
    setPlaying(false, true);
}

void AudioData::setPlaying(bool playing, bool tell)
{
    if (playing)
        refreshTimer_.start();
    else
        refreshTimer_.stop();
    isPlayingFlag_ = playing;
    if (tell)
        emit isPlayingChanged();
}

void AudioData::PlayLoopMusic()
{
    player_->playLoop(rvl::AudioPlayer::kMilliseconds, 0, rvl::AudioPlayer::kMilliseconds, 5000, 100, true);
}

void AudioData::seekPosition(int ms)
{
    seekTime_ = ms;
    player_->seek(rvl::AudioPlayer::kMilliseconds, ms, 1);
}

QString AudioData::musicInfo()
{
    const rvl::PlayerTags tags = player_->tags(1);
    // Copied before any further call: the texts are the player's.
    const QJsonObject texts{
        {"Artist", tagText(tags.artist)},
        {"Album", tagText(tags.album)},
        {"Year", tagText(tags.year)},
        {"Comment", tagText(tags.comment)},
        {"TrackNum", tagText(tags.trackNumber)},
        {"Genre", tagText(tags.genre)},
        {"AlbumArtist", tagText(tags.albumArtist)},
        {"Composer", tagText(tags.composer)},
        {"OriginalArtist", tagText(tags.originalArtist)},
        {"Copyright", tagText(tags.copyright)},
        {"URL", tagText(tags.url)},
        {"Encoder", tagText(tags.encoder)},
        {"Publisher", tagText(tags.publisher)},
    };
    const rvl::PlayerTime length = player_->length();
    player_->volume(&leftVolume_, &rightVolume_);
    rvl::sleepMs(1000);
    QJsonObject info = texts;
    info.insert("Title", QFileInfo(sourcePath_).fileName());
    info.insert("LeftVolume", QString::number(leftVolume_));
    info.insert("RightVolume", QString::number(rightVolume_));
    info.insert("Time", twoDigits(length.minutes, length.seconds));
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
}

QString AudioData::pcmData() const
{
    const QJsonObject data{
        {"LeftChannel", numbers(leftAmplitude_)},
        {"RightChannel", numbers(rightAmplitude_)},
        {"CurTime", positionText_},
        {"Position", positionMs_},
        {"SeekTime", QString::number(seekTime_)},
        {"Rotate", QString::number(refreshCounter_)},
    };
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Indented));
}

QString AudioData::deviceText() const
{
    QStringList items;
    for (int i = 1; i <= 40; ++i) {
        const int bin = 8 * i;
        items << QString::number(bin < kBins ? leftAmplitude_[bin] : 0, 16);
    }
    return items.join(QLatin1Char(','));
}

QVariantList AudioData::amplitude() const
{
    QVariantList values;
    for (int value : leftAmplitude_)
        values << value;
    return values;
}

void AudioData::refreshDatas()
{
    ++refreshCounter_;
    if (!player_->isPlaying())
        return;
    const rvl::PlayerTime time = player_->position();
    positionText_ = twoDigits(time.minutes, time.seconds);
    positionMs_ = time.milliseconds;
    emit positionChanged();

    // The player fills as many points as asked: never more than the arrays hold.
    const int points = std::clamp(player_->spectrumSize(1), 0, kBins);
    int harmonics = 0;
    Bins frequencies{};
    player_->spectrum(points, rvl::AudioPlayer::kSpectrumWindow, &harmonics, frequencies.data(),
                      leftAmplitude_.data(), rightAmplitude_.data(), leftPhase_.data(), rightPhase_.data());
    emit amplitudeChanged();
    emit pcmDataChanged();

    if (PageEventSink* sink = clientHandler())
        sink->sendMusicData("VisualizeMusice(" + pcmData() + ")");
    if (devices_)
        devices_->writePropertyForVdr(deviceKey_, QStringLiteral("7"), deviceText(), QStringLiteral("40"));
}
