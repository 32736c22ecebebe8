#pragma once
// A window for the page commands that records what they ask of it.
#include "shell/page_commands.h"

#include <QStringList>

// Records what the commands ask of the window.
class FakeHost : public PageCommandHost {
public:
    DeviceMap refreshDevices() override
    {
        calls << "refreshDevices";
        return scan;
    }
    void showClient() override { calls << "showClient"; }
    void closeMainWindow() override { calls << "closeMainWindow"; }
    void openView(const QString& url, int width, int height) override
    {
        calls << QString("openView %1 %2x%3").arg(url).arg(width).arg(height);
    }
    void closeView() override { calls << "closeView"; }
    float screenFactor() const override { return factor; }
    QSize availableScreenSize() const override { return available; }
    void writeDevice(const QString& xml) override { calls << "writeDevice " + xml; }
    void downloadMacros(const QString& ver, const QString& macroList) override
    {
        calls << "downloadMacros " + ver + " " + macroList;
    }
    void showTip(const QString& text) override { calls << "showTip " + text; }
    void quit() override { calls << "quit"; }
    void updateFirmware(const QString& version, const QString& filePath) override
    {
        calls << "updateFirmware " + version + " " + filePath;
    }
    QWidget* dialogParent() override { return nullptr; }
    AudioData* musicPlayer() override { return player; }
    DEVICE_FILTER* deviceFilter() override { return filter; }
    bool trayAvailable() const override { return tray; }
    bool canMinimise() const override { return minimise; }

    DeviceMap scan;
    AudioData* player = nullptr;
    DEVICE_FILTER* filter = nullptr;
    float factor = 1.0f;
    QSize available{1920, 1040};
    bool tray = false;
    bool minimise = true;
    QStringList calls;
};

