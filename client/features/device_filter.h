#pragma once
// The hot-key filter: every key and mouse-button stroke of the machine passes
// through it on a thread of its own. Releases of a few keys and of the middle
// button become "HotKeyMsg" for the quick-settings page; while the mapping
// (the page's monitor mode) is on, single button presses and releases are
// taken from the system and reported to the special device instead.
//
// Every stroke the filter does not take is passed on, whatever it is; the
// source gives the mice back when the loop ends, however it ends.
//
// Threads: start() and everything it calls run on the filter thread, which
// alone writes buttonReport and lastButtonCode; the mapping switch is atomic
// and written by the main thread.
#include "platform/input_filter/stroke_source.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>

class DeviceFunctions;
class QThread;

class DEVICE_FILTER : public QObject {
    Q_OBJECT
public:
    // Moves itself to thread and runs start() when the thread starts.
    // Reports go to the special device through devices (null: none are sent).
    DEVICE_FILTER(QThread* thread, std::unique_ptr<rvl::StrokeSource> source, DeviceFunctions* devices);
    ~DEVICE_FILTER() override;

    static bool isExcludedDevice(const QString& hardwareId);
    // The "HotKeyMsg" name of a key stroke; empty for any other stroke.
    static QString hotKeyName(const rvl::KeyStroke& stroke);
    // Reports a mapped press or release to the special device; false (the
    // stroke is not the filter's to take) for any other state.
    bool mapMouseButtons(const rvl::MouseStroke& stroke);

    bool mappingOn() const { return mappingOn_.load(); }
    // Switches the mapping; the mice are taken from the system only while it
    // is on.
    void setMappingOn(bool on);
    // Ends the loop from any thread: the source stops and gives the mice back.
    void stop();

    // The 4 bytes last handed to the special device.
    std::array<unsigned char, 4> buttonReport() const { return buttonReport_; }
    quint16 lastButtonCode() const { return lastButtonCode_; }

public slots:
    // The capture loop; returns when the source stops delivering strokes.
    void start();

private:
    // Whether the filter took the stroke; otherwise it is passed on.
    bool takes(const rvl::Stroke& stroke);

    std::unique_ptr<rvl::StrokeSource> source_;
    DeviceFunctions* devices_;
    std::atomic<bool> mappingOn_{false};
    quint16 lastButtonCode_ = 0;
    std::array<unsigned char, 4> buttonReport_{};
};
