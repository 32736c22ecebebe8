#pragma once
// A player component for tests: answers from its public members and records
// each call as a short text.
#include "platform/audio_player.h"

#include <QStringList>

#include <algorithm>
#include <vector>

class FakeAudioPlayer : public rvl::AudioPlayer {
public:
    bool open(const QString& path, int format) override
    {
        calls << QString("open %1 %2").arg(path).arg(format);
        return opens;
    }
    QString lastError() override { return error; }
    void play() override { calls << "play"; }
    void stop() override { calls << "stop"; }
    void pause() override { calls << "pause"; }
    void resume() override { calls << "resume"; }
    void playLoop(int startFormat, int start, int endFormat, int end, int cycles, bool continuing) override
    {
        calls << QString("playLoop %1 %2 %3 %4 %5 %6")
                     .arg(startFormat).arg(start).arg(endFormat).arg(end).arg(cycles).arg(continuing);
    }
    void seek(int format, int time, int method) override
    {
        calls << QString("seek %1 %2 %3").arg(format).arg(time).arg(method);
    }
    void setVolume(int left, int right) override
    {
        calls << QString("setVolume %1 %2").arg(left).arg(right);
        leftVolume = left;
        rightVolume = right;
    }
    void volume(int* left, int* right) override
    {
        *left = leftVolume;
        *right = rightVolume;
    }
    bool isPlaying() override { return playing; }
    rvl::PlayerTime position() override { return at; }
    rvl::PlayerTime length() override { return duration; }
    int spectrumSize(int) override { return points; }
    // Fills exactly the points asked for, bin i with amplitude(i).
    void spectrum(int count, int window, int* harmonics, int* frequencies, int* leftAmplitude, int* rightAmplitude,
                  int* leftPhase, int* rightPhase) override
    {
        calls << QString("spectrum %1 %2").arg(count).arg(window);
        *harmonics = 1;
        for (int i = 0; i < count; ++i) {
            frequencies[i] = i;
            leftAmplitude[i] = i % 256;
            rightAmplitude[i] = 255 - i % 256;
            leftPhase[i] = rightPhase[i] = 0;
        }
    }
    rvl::PlayerTags tags(int) override { return tagTexts; }

    bool opens = true;
    QString error;
    bool playing = false;
    rvl::PlayerTime at;
    rvl::PlayerTime duration;
    int points = 257;
    int leftVolume = 0;
    int rightVolume = 0;
    rvl::PlayerTags tagTexts;
    QStringList calls;
};
