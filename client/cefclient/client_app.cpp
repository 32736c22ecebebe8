#include "cefclient/client_app.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlScheme>

#include <unistd.h>

const QByteArray ClientApp::kScheme = QByteArrayLiteral("ravelin");

namespace {
const QString kBridgeScriptName = QStringLiteral("ravelin-page-bridge");
}

QStringList ClientApp::browserSwitches()
{
    return {
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-software-rasterizer"),
        QStringLiteral("enable-system-flash"),
        QStringLiteral("enable-unrestricted-usb"),
        QStringLiteral("enable-webusb-device-detection"),
        QStringLiteral("enable-webusb"),
        QStringLiteral("--enable-features=WebUSB"),
        QStringLiteral("autoplay-policy=no-user-gesture-required"),
        QStringLiteral("ppapi-flash-version=34_0_0_164"),
        QStringLiteral("ppapi-flash-path=pepflashplayer32_34_0_0_164.dll"),
        QStringLiteral("enable-smooth-scrolling"),
    };
}

void ClientApp::OnBeforeCommandLineProcessing(const QString& processType, QStringList* commandLine)
{
    if (processType.isEmpty())
        *commandLine += browserSwitches();
}

QByteArray ClientApp::chromiumFlags(const QByteArray& existing, bool runningAsRoot)
{
    QStringList flags;
    OnBeforeCommandLineProcessing(QString(), &flags);
    // Chromium refuses to start its sandbox as root; everyone else keeps it.
    if (runningAsRoot)
        flags << QStringLiteral("--no-sandbox");
    QByteArray out = existing.trimmed();
    for (const QString& f : qAsConst(flags)) {
        if (!out.isEmpty())
            out += ' ';
        out += f.startsWith(QLatin1String("--")) ? f.toUtf8() : "--" + f.toUtf8();
    }
    return out;
}

void ClientApp::OnRegisterCustomSchemes()
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Pages of the portal root are a secure origin of their own, and their
    // scripts reach it with XHR.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void ClientApp::prepareProcess()
{
    const bool root = geteuid() == 0;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), root));
    if (root)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    OnRegisterCustomSchemes();
}

void ClientApp::createRenderDelegates(QWebEngineProfile* profile)
{
    QWebEngineScriptCollection* scripts = profile->scripts();
    if (!scripts->findScript(kBridgeScriptName).isNull())
        return;
    Q_INIT_RESOURCE(cefclient);
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile bridge(QStringLiteral(":/cefclient/page_bridge.js"));
    if (!channel.open(QIODevice::ReadOnly) || !bridge.open(QIODevice::ReadOnly)) {
        qWarning("page bridge script missing from the resources");
        return;
    }
    QWebEngineScript script;
    script.setName(kBridgeScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromUtf8(channel.readAll() + "\n" + bridge.readAll()));
    scripts->insert(script);
}
