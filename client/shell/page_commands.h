#pragma once
// The page command dispatcher: a page request text becomes a command name and
// its members, the command runs, and the page gets at most one answer. The
// window carries out what needs widgets or devices (PageCommandHost); what the
// commands decide is here, so it can be driven without a browser.
#include "device_functions/devices/device_map.h"
#include "features/performance_readout.h"
#include "platform/desktop/file_dialog.h"
#include "features/screen_images.h"

class AudioData;
class DEVICE_FILTER;

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

struct CommandAnswer {
    enum Kind { None, Success, Failure };
    Kind kind = None;
    QString text;

    static CommandAnswer none() { return {}; }
    static CommandAnswer success(const QString& text) { return {Success, text}; }
    static CommandAnswer failure(const QString& text) { return {Failure, text}; }
    bool operator==(const CommandAnswer& o) const { return kind == o.kind && text == o.text; }
};

class QWidget;

class PageCommandHost {
public:
    virtual ~PageCommandHost() = default;
    // Scans the devices, replaces the window's device map and returns it.
    virtual DeviceMap refreshDevices() = 0;
    virtual void showClient() = 0;
    // Closing hides the main window.
    virtual void closeMainWindow() = 0;
    // Opens a pop-up page window unless one shows url already.
    virtual void openView(const QString& url, int width, int height) = 0;
    virtual void closeView() = 0;
    virtual float screenFactor() const = 0;
    // The room a pop-up window may take: the screen's available area.
    virtual QSize availableScreenSize() const = 0;
    // Hands a configuration document to the device engine.
    virtual void writeDevice(const QString& xml) = 0;
    // Has the device engine write the macro memory of the keyboard named by
    // ver from the page's macro list; returns when it is written.
    virtual void downloadMacros(const QString& ver, const QString& macroList) = 0;
    virtual void showTip(const QString& text) = 0;
    virtual void quit() = 0;
    // Starts a firmware update of the device with that key from the image file.
    virtual void updateFirmware(const QString& version, const QString& filePath) = 0;
    // The window the file dialogs are modal to.
    virtual QWidget* dialogParent() = 0;
    // The music player, or null (the program as built holds none).
    virtual AudioData* musicPlayer() = 0;
    // The hot-key filter, or null unless the window's brand runs it.
    virtual DEVICE_FILTER* deviceFilter() = 0;
    // Whether the desktop shows the program's tray icon: without one, a
    // closed window comes back only through a second start.
    virtual bool trayAvailable() const = 0;
    // Whether the desktop takes a window off the screen when it is
    // minimised: on X only a window manager does.
    virtual bool canMinimise() const = 0;
};

class PageCommands {
public:
    // Requests larger than this are dropped unread.
    static constexpr int kMaxRequestBytes = 16 * 1024 * 1024;

    explicit PageCommands(PageCommandHost& host);

    // Parses the request and runs its command; no answer for text that is no
    // JSON object or has no "FuncName". The browser host lets only the
    // portal's pages send requests.
    CommandAnswer onJsMessage(const QString& request);
    // Runs the first command of the table whose name equals funcName exactly,
    // else the program's own command of that name.
    CommandAnswer dofunc(const QString& funcName, const QJsonObject& members);

    // The 31 command names in table order.
    static QStringList commandNames();
    // A member read as text: strings unchanged, numbers in their shortest
    // decimal form, true/false, everything else (and a missing member) empty.
    static QString memberText(const QJsonObject& members, const QString& name);
    // The pop-up size: on a desktop of at least 1080 lines the page's size
    // grows with the screen (plus 50 in width). Each side is then kept
    // between 1 and the room the screen has (available); a text that is no
    // number counts as 0 and so becomes 1.
    static QSize popupSize(const QString& width, const QString& height, float screenFactor, const QSize& available);

    bool specialDeviceFlag() const { return specialDeviceFlag_; }
    // The folder the next file dialog opens in; empty until the first one.
    QString lastFolder() const { return lastFolder_; }
    PerformanceReadout& performance() { return performance_; }
    // The firmware id whose presence allows the monitor mode.
    static const QString specialDeviceVersion;

private:
    using Command = CommandAnswer (PageCommands::*)(const QJsonObject& members);
    struct Row {
        const char* name;
        Command run;  // null: the command's part is not built yet (no answer)
    };
    static const Row table[31];
    // Commands of this program beside the table: what the page cannot learn
    // otherwise (whether hot keys, the tray and minimising work, which
    // firmware images the update folder holds).
    static const Row ownTable[2];

    CommandAnswer openUpdateExe(const QJsonObject& members);
    CommandAnswer setAutoRun(const QJsonObject& members);
    CommandAnswer openMP3Ex(const QJsonObject& members);
    CommandAnswer rgbMusicPlay(const QJsonObject& members);
    CommandAnswer playAudio(const QJsonObject& members);
    CommandAnswer getMusicInfo(const QJsonObject& members);
    // Runs the music event of "RGBMusicPlay" or "PlayAudio" on the player.
    void musicEvent(AudioData& player, const QJsonObject& members);
    CommandAnswer showClient(const QJsonObject& members);
    CommandAnswer openUrl(const QJsonObject& members);
    CommandAnswer openView(const QJsonObject& members);
    CommandAnswer closeView(const QJsonObject& members);
    CommandAnswer closeX(const QJsonObject& members);
    CommandAnswer noticeMacoModify(const QJsonObject& members);
    CommandAnswer noticeModify(const QJsonObject& members);
    CommandAnswer getDevicesList(const QJsonObject& members);
    CommandAnswer isFirstStart(const QJsonObject& members);
    CommandAnswer firstStart(const QJsonObject& members);
    CommandAnswer getLocalConf(const QJsonObject& members);
    CommandAnswer getMonitorStatus(const QJsonObject& members);
    CommandAnswer switchMonitor(const QJsonObject& members);
    CommandAnswer saveImageTemp(const QJsonObject& members);
    CommandAnswer imageConvBin(const QJsonObject& members);
    CommandAnswer getPerformance(const QJsonObject& members);
    CommandAnswer screenImageDownload(const QJsonObject& members);
    CommandAnswer openFileDialog(const QJsonObject& members);

    CommandAnswer executeUpdateFirmware(const QJsonObject& members);
    // {"hotKeys": the hot-key filter runs, "minimise": a window can be
    // minimised, "tray": the desktop shows the tray icon}
    CommandAnswer getProgramInfo(const QJsonObject& members);
    // {"folder": the update folder, "images": the names of its firmware
    // images, "writable": the user can put an image there}
    CommandAnswer getFirmwareImages(const QJsonObject& members);
    CommandAnswer executeUpdateClient(const QJsonObject& members);
    CommandAnswer openUpdateDirectory(const QJsonObject& members);
    CommandAnswer saveCommand(const QJsonObject& members);
    CommandAnswer loadCommand(const QJsonObject& members);
    CommandAnswer saveProfile(const QJsonObject& members);
    CommandAnswer loadProfile(const QJsonObject& members);

    // What tells a macro file from a profile file.
    struct FileKind {
        const char* saveTitle;
        const char* loadTitle;
        const char* filter;
        const char* extension;
        const char* saved;  // the success answer of a save
    };
    static const FileKind macroFile;
    static const FileKind profileFile;
    CommandAnswer saveFile(const QJsonObject& members, const FileKind& kind);
    CommandAnswer loadFile(const FileKind& kind);
    // A dialog of the folder rule: opens in lastFolder (the Desktop at
    // first), a save dialog proposing name there; a chosen file makes the
    // folder it was chosen in the next one's, a cancelled dialog leaves the
    // folder it opened in, wherever the user went in it. A save dialog gives
    // a typed name without an extension the suffix.
    rvl::FileDialogAnswer fileDialog(rvl::FileDialogRequest::Kind kind, const QString& title, const QString& name,
                                     const QString& filter, const QString& suffix = QString());
    // Flips the hot-key filter's mapping and returns its new state.
    bool toggleMonitor(DEVICE_FILTER& filter);

    PageCommandHost& host_;
    bool specialDeviceFlag_ = false;
    QString lastFolder_;
    ScreenImages screenImages_;
    PerformanceReadout performance_;
};
