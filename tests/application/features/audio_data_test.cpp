#include "features/audio_data.h"

#include "common/log_ring.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "application/fake_audio_player.h"
#include "shell/page_commands.h"
#include "platform/sleep.h"
#include "property/simulated_tarnlink.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace {

// Counts the emissions of one signal.
struct SignalCount {
    template <typename Signal>
    SignalCount(AudioData* sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++count; });
    }
    int count = 0;
};

const QString kLights = "VDR-ZKC-V1.1.0";

// A music player over the fake component, writing its light data to one
// device of the simulated library.
class AudioDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tarnlink.ready());
        tarnlink.serve({}, "VDR-ZKC-V1.1.0");
        map.replace({{kLights, QJsonObject{{"DevicePath", SimulatedTarnlink::kDevicePath}}}});
        setActiveDeviceMap(&map);
    }
    void TearDown() override { setActiveDeviceMap(nullptr); }

    SimulatedTarnlink tarnlink;
    device_map map;
    RecordingPageEvents events;
    DeviceFunctions devices;
    FakeAudioPlayer* player = new FakeAudioPlayer;
    AudioData music{std::unique_ptr<rvl::AudioPlayer>(player), &devices, 50};
};

// A stopped player: a tick only counts.
TEST_F(AudioDataTest, TickWhileStoppedOnlyCounts)
{
    music.SetSource("/music/a.mp3", kLights);
    player->calls.clear();
    music.refreshDatas();
    music.refreshDatas();
    EXPECT_EQ(music.refreshCount(), 2);
    EXPECT_TRUE(player->calls.isEmpty());
    EXPECT_TRUE(events.events().isEmpty());
    EXPECT_TRUE(tarnlink.calls().empty());
}

// A tick while playing: the position, the spectrum for the page, and 40
// light values from the left amplitudes 8, 16, ..., 320, where the points
// past the 257 of the spectrum count as 0.
TEST_F(AudioDataTest, TickWhilePlayingShowsAndLightsTheSpectrum)
{
    music.SetSource("/music/a.mp3", kLights);
    player->playing = true;
    player->at = {65000, 1, 5};
    player->points = 1000;  // more than the arrays hold: the player is asked for 257
    SignalCount positions(&music, &AudioData::positionChanged);
    SignalCount spectra(&music, &AudioData::pcmDataChanged);
    music.refreshDatas();

    EXPECT_EQ(music.positionText(), "01:05");
    EXPECT_EQ(music.position(), 65000);
    EXPECT_EQ(positions.count, 1);
    EXPECT_EQ(spectra.count, 1);
    EXPECT_EQ(player->calls.last(), "spectrum 257 7");

    const QVector<RecordedPageEvent> sent = events.events();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].name, "OnRGBMusicData");
    const QString text = sent[0].values.value(0);
    ASSERT_TRUE(text.startsWith("VisualizeMusice(") && text.endsWith(")")) << text.toStdString();
    const QJsonObject data =
        QJsonDocument::fromJson(text.mid(16, text.size() - 17).toUtf8()).object();
    EXPECT_EQ(data.value("LeftChannel").toArray().size(), 257);
    EXPECT_EQ(data.value("RightChannel").toArray().at(1).toInt(), 254);
    EXPECT_EQ(data.value("CurTime").toString(), "01:05");
    EXPECT_EQ(data.value("Position").toInt(), 65000);
    EXPECT_EQ(data.value("Rotate").toString(), "1");
    EXPECT_EQ(data.value("SeekTime").toString(), "0");

    // Bin i holds i % 256: 8, 16, ..., 248, 256 % 256, then eight points past the end.
    QStringList lights;
    for (int i = 1; i <= 40; ++i)
        lights << QString::number(8 * i <= 256 ? (8 * i) % 256 : 0, 16);
    EXPECT_EQ(music.deviceText(), lights.join(','));
    EXPECT_EQ(music.deviceText().split(',').size(), 40);
    QByteArray bytes;
    for (const QString& item : lights)
        bytes.append(char(item.toInt(nullptr, 16)));
    EXPECT_EQ(tarnlink.calls(),
              std::vector<std::string>{"dcWritePropertyForVDR 7 40 " + bytes.toHex().toStdString()});
}

// The player's point count is held to the arrays either way.
TEST_F(AudioDataTest, SpectrumPointsAreBounded)
{
    player->playing = true;
    for (int points : {-5, 0, 100, 257, 258, 1 << 30}) {
        player->points = points;
        music.refreshDatas();
        EXPECT_EQ(player->calls.last(), QString("spectrum %1 7").arg(qBound(0, points, 257))) << points;
    }
}

// Play, resume, pause and stop set the timer and the playing flag; only
// resume says nothing of it.
TEST_F(AudioDataTest, PlayStatesDriveTheRefreshTimer)
{
    SignalCount changes(&music, &AudioData::isPlayingChanged);
    struct Step {
        void (AudioData::*method)();
        const char* call;
        bool playing;
        int emitted;
    } steps[] = {
        {&AudioData::PlayMusic, "play", true, 1},
        {&AudioData::pauseMusic, "pause", false, 2},
        {&AudioData::ResumeMusic, "resume", true, 2},
        {&AudioData::stopMusic, "stop", false, 3},
        {&AudioData::PlayLoopMusic, "playLoop 1 0 1 5000 100 1", false, 3},
    };
    for (const Step& step : steps) {
        (music.*step.method)();
        EXPECT_EQ(player->calls.last(), step.call);
        EXPECT_EQ(music.isPlaying(), step.playing) << step.call;
        EXPECT_EQ(music.refreshTimer()->isActive(), step.playing) << step.call;
        EXPECT_EQ(changes.count, step.emitted) << step.call;
    }
    music.seekPosition(1234);
    EXPECT_EQ(player->calls.last(), "seek 1 1234 1");
    music.SetMute("30", "x");
    EXPECT_EQ(player->calls.last(), "setVolume 30 0");
}

// A file that does not open says so in the log; the play commands still
// reach the player.
TEST_F(AudioDataTest, FileThatDoesNotOpen)
{
    logRingReset();
    player->opens = false;
    player->error = "unsupported format";
    music.SetSource("/music/broken.mp3", kLights);
    music.PlayMusic();
    char log[512];
    logRingDrain(log, sizeof log);
    EXPECT_NE(std::string(log).find("file open failed unsupported format"), std::string::npos) << log;
    EXPECT_EQ(player->calls, QStringList({"open /music/broken.mp3 1000", "play"}));
    EXPECT_EQ(music.deviceKey(), kLights);
}

// The tag text: tags copied at most kMaxTagBytes each, the file name as the
// title, the volume and the length, after the one-second pause.
TEST_F(AudioDataTest, MusicInfo)
{
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scoped(&sleeper);
    // A text without its end inside the bound: only the bound is read.
    std::vector<char> unended(AudioData::kMaxTagBytes, 'c');
    player->tagTexts.artist = "Artiste \xc3\xa9";
    player->tagTexts.comment = unended.data();
    player->duration = {187000, 3, 7};
    player->leftVolume = 40;
    player->rightVolume = 60;
    music.SetSource("/home/u/Music/song one.flac", kLights);
    const QJsonObject info = QJsonDocument::fromJson(music.musicInfo().toUtf8()).object();
    EXPECT_EQ(sleeper.pauses(), std::vector<int>{1000});
    EXPECT_EQ(info.value("Title").toString(), "song one.flac");
    EXPECT_EQ(info.value("Artist").toString(), QString::fromUtf8("Artiste é"));
    EXPECT_EQ(info.value("Comment").toString(), QString(AudioData::kMaxTagBytes, 'c'));
    EXPECT_EQ(info.value("Album").toString(), "");
    EXPECT_EQ(info.value("Time").toString(), "03:07");
    EXPECT_EQ(info.value("LeftVolume").toString(), "40");
    EXPECT_EQ(info.value("RightVolume").toString(), "60");
    EXPECT_EQ(info.keys().size(), 17);
}

}  // namespace
