#include "shell/page_commands.h"

#include "application/startup_state.h"
#include "features/audio_data.h"
#include "features/device_filter.h"
#include "common/confined_path.h"
#include "common/log_ring.h"
#include "common/plain_file_name.h"
#include "common/update_folder.h"
#include "device_functions/firmware/update_firmware.h"
#include "features/macro_profile_file.h"
#include "platform/autostart.h"
#include "platform/desktop/folder_opener.h"
#include "platform/launcher.h"
#include "features/update_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

const QString PageCommands::specialDeviceVersion = QStringLiteral("PZO-ZEC-V1.5.0");

const PageCommands::FileKind PageCommands::macroFile = {"导出", "OpenFileDialog", "macro(*.macro)", ".macro",
                                                        "SaveCommand Success!"};
const PageCommands::FileKind PageCommands::profileFile = {"SaveProfile", "LoadProfile", "profile(*.profile)",
                                                          ".profile", "Saveprofile Success!"};

// Table order decides which command a name runs. Rows without a member belong
// to parts of the program that are not built yet: their requests get no
// answer and do nothing.
const PageCommands::Row PageCommands::table[31] = {
    {"OpenUpdateExe", &PageCommands::openUpdateExe},
    {"SetAutoRun", &PageCommands::setAutoRun},
    {"SaveImageTemp", &PageCommands::saveImageTemp},
    {"ImageConvBin", &PageCommands::imageConvBin},
    {"ExecuteUpdateFirmware", &PageCommands::executeUpdateFirmware},
    {"GetPerformance", &PageCommands::getPerformance},
    {"ScreenImageDownload", &PageCommands::screenImageDownload},
    {"OpenUpdateDirectory", &PageCommands::openUpdateDirectory},
    {"OpenMP3Ex", &PageCommands::openMP3Ex},
    {"RGBMusicPlay", &PageCommands::rgbMusicPlay},
    {"PlayAudio", &PageCommands::playAudio},
    {"GetMusicInfo", &PageCommands::getMusicInfo},
    {"ShowClient", &PageCommands::showClient},
    {"OpenUrl", &PageCommands::openUrl},
    {"OpenView", &PageCommands::openView},
    {"CloseView", &PageCommands::closeView},
    {"CloseX", &PageCommands::closeX},
    {"SaveCommand", &PageCommands::saveCommand},
    {"LoadCommand", &PageCommands::loadCommand},
    {"OpenFileDialog", &PageCommands::openFileDialog},
    {"LoadProfile", &PageCommands::loadProfile},
    {"SaveProfile", &PageCommands::saveProfile},
    {"NoticeMacoModify", &PageCommands::noticeMacoModify},
    {"NoticeModify", &PageCommands::noticeModify},
    {"GetDevicesList", &PageCommands::getDevicesList},
    {"IsFirstStart", &PageCommands::isFirstStart},
    {"FirstStart", &PageCommands::firstStart},
    {"GetLocalConf", &PageCommands::getLocalConf},
    {"GetMonitorStatus", &PageCommands::getMonitorStatus},
    {"SwitchMonitor", &PageCommands::switchMonitor},
    {"ExecuteUpdateClient", &PageCommands::executeUpdateClient},
};

const PageCommands::Row PageCommands::ownTable[2] = {
    {"GetProgramInfo", &PageCommands::getProgramInfo},
    {"GetFirmwareImages", &PageCommands::getFirmwareImages},
};

PageCommands::PageCommands(PageCommandHost& host)
    : host_(host), screenImages_(QCoreApplication::applicationDirPath())
{
}

QStringList PageCommands::commandNames()
{
    QStringList names;
    for (const Row& row : table)
        names << row.name;
    return names;
}

QString PageCommands::memberText(const QJsonObject& members, const QString& name)
{
    const QJsonValue value = members.value(name);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return QString();
    }
}

namespace {

// Whole pixels of a size the page computed, at least 1 and at most limit:
// the browser engine cannot lay out a view far beyond the screen (a page's
// "1e9" ended the program), and a size that is no number ("nan") is 1.
int boundedPixels(float size, int limit)
{
    const int most = qMax(limit, 1);
    if (!(size >= 1.0f))
        return 1;
    if (size >= float(most))
        return most;
    return int(size);
}

}  // namespace

QSize PageCommands::popupSize(const QString& width, const QString& height, float screenFactor, const QSize& available)
{
    // A text that is no number counts as 0.
    float w = width.toFloat();
    float h = height.toFloat();
    if (screenFactor >= 1.0f) {
        w = w * screenFactor + 50;
        h = h * screenFactor;
    }
    return QSize(boundedPixels(w, available.width()), boundedPixels(h, available.height()));
}

CommandAnswer PageCommands::onJsMessage(const QString& request)
{
    if (request.size() > kMaxRequestBytes) {
        logPrintf("page request of %d characters dropped\n", int(request.size()));
        return CommandAnswer::none();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return CommandAnswer::none();
    const QJsonObject members = document.object();
    if (!members.contains("FuncName"))
        return CommandAnswer::none();
    return dofunc(memberText(members, "FuncName"), members);
}

CommandAnswer PageCommands::dofunc(const QString& funcName, const QJsonObject& members)
{
    for (const Row& row : table) {
        if (funcName == QLatin1String(row.name))
            return row.run ? (this->*row.run)(members) : CommandAnswer::none();
    }
    for (const Row& row : ownTable) {
        if (funcName == QLatin1String(row.name))
            return (this->*row.run)(members);
    }
    return CommandAnswer::none();
}

CommandAnswer PageCommands::openUpdateExe(const QJsonObject&)
{
    rvl::startDetached(appFolderPrefix + "iap");
    return CommandAnswer::none();
}

CommandAnswer PageCommands::setAutoRun(const QJsonObject& members)
{
    bool isNumber = false;
    const int value = memberText(members, "boolAutonRun").toInt(&isNumber, 10);
    rvl::setAutoRun(isNumber && value != 0, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    return CommandAnswer::none();
}

CommandAnswer PageCommands::openMP3Ex(const QJsonObject&)
{
    // The dialog splits a filter's patterns at blanks only: with ";" between
    // them it would look for one name that no file has.
    const rvl::FileDialogAnswer answer =
        fileDialog(rvl::FileDialogRequest::OpenMany, QString::fromUtf8("选择MP3音乐"), QString(),
                   "music(*.mp3 *.wav *.ogg *.flac *.flacogg *.ac3 *.aac *.wavein)");
    QJsonArray files;
    for (const QString& path : answer.files) {
        if (!path.isEmpty())
            files.append(QJsonObject{{"name", QFileInfo(path).fileName()}, {"path", path}});
    }
    return CommandAnswer::success(QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact)));
}

// Without a music player (the program as built) the music commands do
// nothing and give no answer.
CommandAnswer PageCommands::rgbMusicPlay(const QJsonObject& members)
{
    AudioData* player = host_.musicPlayer();
    if (!player)
        return CommandAnswer::none();
    if (memberText(members, "Event") == "PlayMusic" && memberText(members, "Url").isEmpty())
        return CommandAnswer::none();
    musicEvent(*player, members);
    return CommandAnswer::success("RGBMusicPlay success");
}

CommandAnswer PageCommands::playAudio(const QJsonObject& members)
{
    AudioData* player = host_.musicPlayer();
    if (!player)
        return CommandAnswer::none();
    musicEvent(*player, members);
    return CommandAnswer::success("Play success");
}

CommandAnswer PageCommands::getMusicInfo(const QJsonObject&)
{
    AudioData* player = host_.musicPlayer();
    return player ? CommandAnswer::success(player->musicInfo()) : CommandAnswer::none();
}

void PageCommands::musicEvent(AudioData& player, const QJsonObject& members)
{
    const QString event = memberText(members, "Event");
    if (event == "PlayMusic") {
        player.SetSource(memberText(members, "Url"), memberText(members, "Ver"));
        player.PlayMusic();
    } else if (event == "PauseMusic") {
        player.pauseMusic();
    } else if (event == "ResumeMusic") {
        player.ResumeMusic();
    } else if (event == "PlayLoopMusic") {
        player.PlayLoopMusic();
    } else if (event == "SeekPosition") {
        player.seekPosition(memberText(members, "RefreshPosition").toInt(nullptr, 10));
    } else if (event == "SetMute") {
        player.SetMute(memberText(members, "L"), memberText(members, "R"));
    } else if (event == "SetPlayerVolume") {
        player.SetPlayerVolume(memberText(members, "L"), memberText(members, "R"));
    }
}

CommandAnswer PageCommands::showClient(const QJsonObject&)
{
    host_.showClient();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::openUrl(const QJsonObject& members)
{
    if (!members.contains("Url"))
        return CommandAnswer::none();
    const QUrl url(memberText(members, "Url"), QUrl::TolerantMode);
    // Only web pages: any other scheme would let a page open local files and
    // start programs through the desktop's handlers.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
        return CommandAnswer::none();
    rvl::openUrl(url);
    return CommandAnswer::success("open successed");
}

CommandAnswer PageCommands::openView(const QJsonObject& members)
{
    if (!members.contains("Url") || !members.contains("Width") || !members.contains("Height"))
        return CommandAnswer::none();
    const QSize size = popupSize(memberText(members, "Width"), memberText(members, "Height"), host_.screenFactor(),
                                 host_.availableScreenSize());
    host_.openView(memberText(members, "Url"), size.width(), size.height());
    return CommandAnswer::none();
}

CommandAnswer PageCommands::closeView(const QJsonObject&)
{
    host_.closeView();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::closeX(const QJsonObject&)
{
    host_.closeMainWindow();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::noticeMacoModify(const QJsonObject& members)
{
    // Blocks the main thread until the macro memory is written; no answer.
    host_.downloadMacros(memberText(members, "Ver"), memberText(members, "MacroArr"));
    return CommandAnswer::none();
}

CommandAnswer PageCommands::noticeModify(const QJsonObject& members)
{
    host_.writeDevice(memberText(members, "XmlConfigStr"));
    return CommandAnswer::none();
}

CommandAnswer PageCommands::getDevicesList(const QJsonObject&)
{
    specialDeviceFlag_ = false;
    const DeviceMap map = host_.refreshDevices();
    QJsonArray records;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().value("Version").toString() == specialDeviceVersion)
            specialDeviceFlag_ = true;
        records.append(it.value());
    }
    // Without the special device there is nothing to map the buttons to.
    if (DEVICE_FILTER* filter = host_.deviceFilter()) {
        if (!specialDeviceFlag_)
            filter->setMappingOn(false);
    }
    return CommandAnswer::success(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
}

CommandAnswer PageCommands::isFirstStart(const QJsonObject&)
{
    return CommandAnswer::success(firstStartFlag ? "1" : "0");
}

CommandAnswer PageCommands::firstStart(const QJsonObject&)
{
    if (!firstStartFlag)
        return CommandAnswer::success(QString());
    firstRunEndedByPage = true;
    host_.quit();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::getLocalConf(const QJsonObject& members)
{
    // Only a plain file name: the page must not walk the resource tree.
    const QString name = memberText(members, "Name");
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..")
        return CommandAnswer::success(QString());
    QFile file(":/drive/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return CommandAnswer::success(QString());
    return CommandAnswer::success(QString::fromUtf8(file.readAll()));
}

CommandAnswer PageCommands::getMonitorStatus(const QJsonObject&)
{
    DEVICE_FILTER* filter = host_.deviceFilter();
    return CommandAnswer::success(filter && filter->mappingOn() ? "on" : "off");
}

bool PageCommands::toggleMonitor(DEVICE_FILTER& filter)
{
    filter.setMappingOn(!filter.mappingOn());
    return filter.mappingOn();
}

CommandAnswer PageCommands::switchMonitor(const QJsonObject&)
{
    DEVICE_FILTER* filter = host_.deviceFilter();
    if (!specialDeviceFlag_ || !filter) {
        host_.showTip(QString::fromUtf8("精灵模式打开失败!"));
        return CommandAnswer::failure("failed");
    }
    if (toggleMonitor(*filter)) {
        host_.showTip(QString::fromUtf8("精灵模式已打开!"));
        return CommandAnswer::success("success");
    }
    host_.showTip(QString::fromUtf8("精灵模式已关闭!"));
    return CommandAnswer::failure("failed");
}

CommandAnswer PageCommands::saveImageTemp(const QJsonObject& members)
{
    if (!screenImages_.saveImageTemp(memberText(members, "ImageName"), memberText(members, "ImageBase64Data")))
        return CommandAnswer::failure("SaveImageTemp is failed!");
    return CommandAnswer::success(QString());
}

CommandAnswer PageCommands::imageConvBin(const QJsonObject& members)
{
    // Answered at once: the converter's own outcome is not waited for.
    if (!screenImages_.startConverter(memberText(members, "ImageName")))
        return CommandAnswer::failure("ImageConvBin is failed!");
    return CommandAnswer::success(QString());
}

CommandAnswer PageCommands::getPerformance(const QJsonObject&)
{
    return CommandAnswer::success(performance_.sample());
}

CommandAnswer PageCommands::screenImageDownload(const QJsonObject& members)
{
    screenImages_.columnBytesTextLength(memberText(members, "FilePath"));
    return CommandAnswer::none();
}

CommandAnswer PageCommands::openFileDialog(const QJsonObject&)
{
    const rvl::FileDialogAnswer answer =
        fileDialog(rvl::FileDialogRequest::Open, "OpenFileDialog", QString(), "320*172(*.png)");
    if (answer.file().isEmpty())
        return CommandAnswer::none();
    const QString name = screenImages_.copyPicture(answer.file());
    if (name.isEmpty())
        return CommandAnswer::failure("LoadCommand file failed!");
    return CommandAnswer::success(name);
}

CommandAnswer PageCommands::executeUpdateFirmware(const QJsonObject& members)
{
    host_.updateFirmware(memberText(members, "Version"), memberText(members, "FilePath"));
    return CommandAnswer::none();
}

CommandAnswer PageCommands::getProgramInfo(const QJsonObject&)
{
    const QJsonObject info{{"hotKeys", host_.deviceFilter() != nullptr}, {"minimise", host_.canMinimise()},
                           {"tray", host_.trayAvailable()}};
    return CommandAnswer::success(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
}

CommandAnswer PageCommands::getFirmwareImages(const QJsonObject&)
{
    const QString folder = updateFolder();
    const QJsonObject answer{{"folder", QDir::toNativeSeparators(folder)},
                             {"images", QJsonArray::fromStringList(update_firmware::imagesIn(folder))},
                             {"writable", canWriteInto(folder)}};
    return CommandAnswer::success(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

namespace {

// The package the page names, taken only from the update folder, where the
// browser downloads it: a name there or a path inside it, by the rule the
// firmware image follows. Anything else is empty and reads as no package.
QString packagePath(const QJsonObject& members)
{
    return confinedPath(updateFolder(), PageCommands::memberText(members, "FilePath"));
}

}  // namespace

CommandAnswer PageCommands::executeUpdateClient(const QJsonObject& members)
{
    if (!update_package::readUpdatePackage(packagePath(members), updateFolder()))
        return CommandAnswer::none();
    // This platform knows no elevation verb: the updater runs as the user.
    rvl::startDetached(appFolderPrefix + "Updater", {"--Upgrade"});
    host_.quit();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::openUpdateDirectory(const QJsonObject& members)
{
    update_package::readUpdatePackage(packagePath(members), updateFolder());
    rvl::openFolder(updateFolder());
    host_.quit();
    return CommandAnswer::none();
}

CommandAnswer PageCommands::saveCommand(const QJsonObject& members) { return saveFile(members, macroFile); }
CommandAnswer PageCommands::loadCommand(const QJsonObject&) { return loadFile(macroFile); }
CommandAnswer PageCommands::saveProfile(const QJsonObject& members) { return saveFile(members, profileFile); }
CommandAnswer PageCommands::loadProfile(const QJsonObject&) { return loadFile(profileFile); }

rvl::FileDialogAnswer PageCommands::fileDialog(rvl::FileDialogRequest::Kind kind, const QString& title,
                                               const QString& name, const QString& filter, const QString& suffix)
{
    if (lastFolder_.isEmpty())
        lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    rvl::FileDialogRequest request;
    request.kind = kind;
    request.parent = host_.dialogParent();
    request.title = title;
    request.start = kind == rvl::FileDialogRequest::Save ? lastFolder_ + "/" + name : lastFolder_;
    request.filter = filter;
    request.defaultSuffix = suffix;
    const rvl::FileDialogAnswer answer = rvl::runFileDialog(request);
    if (!answer.file().isEmpty())
        lastFolder_ = answer.folder;
    return answer;
}

CommandAnswer PageCommands::saveFile(const QJsonObject& members, const FileKind& kind)
{
    if (!members.contains("CommandString"))
        return CommandAnswer::none();
    const QString text = memberText(members, "CommandString");
    // The page's "name" only proposes the file's name, and only a plain one.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QString name = document.isObject() ? memberText(document.object(), "name") : QString();
    if (!isPlainFileName(name))
        name.clear();
    const QString extension = QString::fromLatin1(kind.extension);
    const rvl::FileDialogAnswer answer = fileDialog(rvl::FileDialogRequest::Save, QString::fromUtf8(kind.saveTitle),
                                                    name, kind.filter, extension.mid(1));
    if (answer.file().isEmpty())
        return CommandAnswer::none();
    // The text goes straight into the file the load dialog offers, whatever
    // name the dialog gave back: written beside it under another name and
    // renamed, it would stay behind an older file of that name, and loading
    // would give the old text. Success means that file holds the new text.
    if (!macro_profile_file::write(macro_profile_file::savedPath(answer.file(), extension), text))
        return CommandAnswer::failure("SaveCommand is failed!");
    return CommandAnswer::success(kind.saved);
}

CommandAnswer PageCommands::loadFile(const FileKind& kind)
{
    const rvl::FileDialogAnswer answer =
        fileDialog(rvl::FileDialogRequest::Open, QString::fromUtf8(kind.loadTitle), QString(), kind.filter);
    if (answer.file().isEmpty())
        return CommandAnswer::none();
    const std::optional<QString> text = macro_profile_file::read(answer.file());
    if (!text)
        return CommandAnswer::failure("LoadCommand file failed!");
    qDebug("%s", qUtf8Printable(*text));
    return CommandAnswer::success(*text);
}
