#include "framework/util/utils.h"

#include <QFile>
#include <QUrl>

#include "platform/folders.h"
#include "platform/legacy_text.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

QString& appTitle()
{
    static QString title;
    return title;
}

const QString kDataFolderCaptionDefault = QStringLiteral("Select a folder to save data files");

QString& dataFolderCaption()
{
    static QString caption = kDataFolderCaptionDefault;
    return caption;
}

// The program between the first two double quotes of a registered command.
QString browserProgram(const QString& command)
{
    const qsizetype first = command.indexOf(u'"');
    if (first < 0) return QString();
    const qsizetype second = command.indexOf(u'"', first + 1);
    if (second < 0) return QString();
    return command.mid(first + 1, second - first - 1);
}

// The bytes before the first line end; when the prefix ends inside a line,
// without the trailing bytes of a UTF-8 character that the prefix cut off.
QByteArray firstLineBytes(QByteArray bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n') return bytes.left(i);
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return bytes;
    const uchar c = uchar(bytes[lead - 1]);
    const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (bytes.size() - (lead - 1) < need) bytes.truncate(lead - 1);
    return bytes;
}

}  // namespace

QString GetFileVersion()
{
    return QStringLiteral(LEDGROVE_VERSION);
}

QString ComposeAppVersion(const QString& FileVersion, const QString& ExeName)
{
    QString result = FileVersion;
    try {
        const QString origin = platform::extractFilePath(ExeName) + QStringLiteral("origin.txt");
        if (!platform::fileExists(origin)) return result;
        QFile f(origin);
        if (!f.open(QIODevice::ReadOnly)) return result;
        // Only the first line matters; a generous prefix is enough to find it.
        // Its encoding is judged on that line alone, never on a character
        // that the prefix cut in two.
        const QString text = platform::decodeLegacyText(firstLineBytes(f.read(4096)));
        const QStringList lines = platform::splitLines(text);
        if (lines.isEmpty()) return result;
        const QString suffix = platform::trim(lines.first().left(50));
        if (!suffix.isEmpty()) result += u'-' + suffix;
    } catch (...) {
        // Reading origin.txt must never stop the program.
    }
    return result;
}

QString GetAppVersion(const QString& ExeName)
{
    return ComposeAppVersion(GetFileVersion(),
                             ExeName.isEmpty() ? platform::executablePath() : ExeName);
}

void SetAppTitle(const QString& Title)
{
    appTitle() = Title;
}

QString AppTitle()
{
    return appTitle();
}

QString DataFolderCaptionText()
{
    return dataFolderCaption();
}

void SetDataFolderCaptionText(const QString& Text)
{
    dataFolderCaption() = Text;
}

int ShowMessageBox(const QString& Text, unsigned short Flags, const QString& Caption)
{
    return platform::uiServices().messageBox(Text, Caption.isEmpty() ? AppTitle() : Caption, Flags);
}

bool Confirm(const QString& Text)
{
    return ShowMessageBox(Text, platform::MbQuestionYesNo) == platform::MrYes;
}

void ShellOpen(const QString& FileName)
{
    // "x:" would be a drive on Windows; a scheme has at least two letters.
    const QUrl url(FileName, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1 && !FileName.startsWith(u'/'))
        platform::uiServices().openUrl(FileName);
    else
        platform::uiServices().openFile(FileName);
}

QString EncodeURL(const QString& URL)
{
    const QUrl url(URL, QUrl::TolerantMode);
    if (!url.isValid())
        return QString::fromLatin1(QUrl::toPercentEncoding(URL, "/:?#[]@!$&'()*+,;=%"));
    return url.toString(QUrl::FullyEncoded);
}

void OpenURL(const QString& URL)
{
    const QString address = EncodeURL(URL);
    QString program;
    if (const auto command = platform::registry().browserCommand())
        program = browserProgram(*command);
    // A command without a quoted program gives nothing usable: the default
    // program opens the address then, as when no browser is registered.
    if (!program.isEmpty())
        platform::uiServices().startProgram(program, {address});
    else
        ShellOpen(address);
}

QString GetSpecialFolderPath(int CSIDL)
{
    switch (CSIDL) {
        case CSIDL_PERSONAL:
            return platform::excludeTrailingSeparator(platform::documentsFolder());
        case CSIDL_APPDATA:
            return platform::excludeTrailingSeparator(platform::appDataFolder());
        default:
            return QString();
    }
}

QString GetDocumentsFolder()
{
    return platform::includeTrailingSeparator(GetSpecialFolderPath(CSIDL_PERSONAL));
}

QString GetTempFolder()
{
    return platform::tempFolder();
}

QString GetDataFolder(const QString& Name, const QString& /*Caption*/, const QString& Base)
{
    const QString base = Base.isEmpty() ? GetDocumentsFolder() : Base;
    const QString folder =
        platform::includeTrailingSeparator(platform::includeTrailingSeparator(base) + Name);
    platform::forceDirectories(folder);
    return folder;
}

int AddIfThen(QStringList& List, bool Condition, const QString& TrueText, const QString& FalseText)
{
    List.append(Condition ? TrueText : FalseText);
    return int(List.size()) - 1;
}

void FinalizeUtils()
{
    appTitle().clear();
    dataFolderCaption() = kDataFolderCaptionDefault;
}

}  // namespace ledgrove
