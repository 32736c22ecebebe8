#pragma once
// The music player: plays one audio file through the player component, shows
// its spectrum in the page ("OnRGBMusicData") and writes a coarse spectrum to
// a lighting device as property 7, so that its lights follow the music. Lives
// on the main thread; refreshDatas runs on each tick of the refresh timer
// while playing.
#include "platform/audio_player.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <array>
#include <memory>

class DeviceFunctions;

class AudioData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList amplitude READ amplitude NOTIFY amplitudeChanged)
    Q_PROPERTY(int position READ position NOTIFY positionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QString pcmData READ pcmData NOTIFY pcmDataChanged)
public:
    static constexpr int kBins = 257;
    // Longest tag text taken from the player, in bytes.
    static constexpr int kMaxTagBytes = 1024;

    // The light data goes through devices (null: not written).
    AudioData(std::unique_ptr<rvl::AudioPlayer> player, DeviceFunctions* devices, int refreshMs,
              QObject* parent = nullptr);
    ~AudioData() override;

    Q_INVOKABLE void SetSource(const QString& path, const QString& deviceKey);
    Q_INVOKABLE void setSourceHTTP(const QString& url);
    Q_INVOKABLE void SetMute(const QString& left, const QString& right);
    Q_INVOKABLE void SetPlayerVolume(const QString& left, const QString& right);
    Q_INVOKABLE void PlayMusic();
    Q_INVOKABLE void stopMusic();
    Q_INVOKABLE void pauseMusic();
    Q_INVOKABLE void ResumeMusic();
    Q_INVOKABLE void PlayLoopMusic();
    Q_INVOKABLE void seekPosition(int ms);

    // The tag text for "GetMusicInfo"; takes a second.
    QString musicInfo();
    QString pcmData() const;
    // The light data: the left amplitudes 8, 16, ..., 320 as lower-case hex,
    // 40 items; a point past the spectrum counts as 0.
    QString deviceText() const;

    QVariantList amplitude() const;
    int position() const { return positionMs_; }
    QString positionText() const { return positionText_; }
    bool isPlaying() const { return isPlayingFlag_; }
    int refreshCount() const { return refreshCounter_; }
    QString deviceKey() const { return deviceKey_; }
    QTimer* refreshTimer() { return &refreshTimer_; }

signals:
    void amplitudeChanged();
    void positionChanged();
    void isPlayingChanged();
    void pcmDataChanged();

public slots:
    void refreshDatas();

private:
    // The refresh timer runs while playing; tell: say so with isPlayingChanged.
    void setPlaying(bool playing, bool tell);

    using Bins = std::array<int, kBins>;

    std::unique_ptr<rvl::AudioPlayer> player_;
    DeviceFunctions* devices_;
    QString deviceKey_;
    QString sourcePath_;
    int leftVolume_ = 0;
    int rightVolume_ = 0;
    Bins leftAmplitude_{};
    Bins rightAmplitude_{};
    Bins leftPhase_{};
    Bins rightPhase_{};
    int positionMs_ = 0;
    QString positionText_ = QStringLiteral("00:00");
    int seekTime_ = 0;
    int refreshCounter_ = 0;
    QTimer refreshTimer_;
    bool isPlayingFlag_ = false;
};
