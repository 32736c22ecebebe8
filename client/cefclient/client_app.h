#pragma once
// The browser side's process set-up. Qt WebEngine reads its Chromium switches
// and custom schemes once, when the first web engine object is made, so
// prepareProcess() must run before the QApplication exists. The renderer half
// of the page bridge is a profile script (qwebchannel.js and the bridge),
// injected at document creation into every frame's main world.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QWebEngineProfile;

class ClientApp {
public:
    // The scheme the local resource server answers; the portal root lives on it.
    static const QByteArray kScheme;

    // The fixed switches of the browser process, in order, as "name" or
    // "name=value" (with or without the leading "--", as given).
    static QStringList browserSwitches();
    // Appends the switches for the browser process (empty process type);
    // sub-processes get none.
    static void OnBeforeCommandLineProcessing(const QString& processType, QStringList* commandLine);
    // Registers the local resource server's scheme.
    static void OnRegisterCustomSchemes();
    // QTWEBENGINE_CHROMIUM_FLAGS: the existing flags, then ours, each with its
    // "--"; the sandbox is switched off only for a process running as root.
    static QByteArray chromiumFlags(const QByteArray& existing, bool runningAsRoot);

    // Before the QApplication: switches into the environment, sandbox rule,
    // custom schemes.
    void prepareProcess();
    // Installs the page bridge script on the profile (once per profile).
    static void createRenderDelegates(QWebEngineProfile* profile);
};
