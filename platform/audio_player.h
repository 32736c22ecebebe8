#pragma once
// The audio player component the music player is written against: it opens
// and plays one file, reports its position, tags and stream length, and
// analyses what it plays into a spectrum. No player ships with the program;
// tests drive a fake one.
//
// Times of format 1 are milliseconds. Tag texts are NUL-terminated and owned
// by the player (null when the file has none); they stay valid until the next
// call into it.
#include <QString>

namespace rvl {

struct PlayerTime {
    int milliseconds = 0;
    int minutes = 0;
    int seconds = 0;
};

struct PlayerTags {
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* year = nullptr;
    const char* comment = nullptr;
    const char* trackNumber = nullptr;
    const char* genre = nullptr;
    const char* albumArtist = nullptr;
    const char* composer = nullptr;
    const char* originalArtist = nullptr;
    const char* copyright = nullptr;
    const char* url = nullptr;
    const char* encoder = nullptr;
    const char* publisher = nullptr;
};

class AudioPlayer {
public:
    static constexpr int kFileFormat = 1000;  // open(): let the player tell the format
    static constexpr int kMilliseconds = 1;
    static constexpr int kSpectrumWindow = 7;

    virtual ~AudioPlayer() = default;
    // True when the file opened.
    virtual bool open(const QString& path, int format) = 0;
    virtual QString lastError() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void playLoop(int startFormat, int start, int endFormat, int end, int cycles, bool continuing) = 0;
    virtual void seek(int format, int time, int method) = 0;
    virtual void setVolume(int left, int right) = 0;
    virtual void volume(int* left, int* right) = 0;
    virtual bool isPlaying() = 0;
    virtual PlayerTime position() = 0;
    // The length of the open file.
    virtual PlayerTime length() = 0;
    // How many spectrum points the player would deliver.
    virtual int spectrumSize(int argument) = 0;
    // Fills points entries of each array (harmonics: one value).
    virtual void spectrum(int points, int window, int* harmonics, int* frequencies, int* leftAmplitude,
                          int* rightAmplitude, int* leftPhase, int* rightPhase) = 0;
    virtual PlayerTags tags(int argument) = 0;
};

}  // namespace rvl
