#pragma once

// The self-updater: asks the update service whether a newer version is
// published, offers it, downloads the archive, takes the new executable out
// of it and hands over to it with administrator rights. The hand-over half
// (CopyMe, StartMe) runs in the new executable.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

namespace ledgrove {

// Download progress in percent, 0 to 100.
using TUpdateProgressProc = std::function<void(int position)>;
// True asks the running download to stop.
using TUpdateCancelProc = std::function<bool()>;
// The attempt is over without a hand-over (also called last after a start).
using TUpdateFailureProc = std::function<void()>;
// The action behind the offer dialog's update button.
using TUpdateProceedProc = std::function<bool(const TUpdateProgressProc&, const TUpdateCancelProc&,
                                              const TUpdateFailureProc&)>;

// Where the periodic check keeps its three keys ("lastupdate",
// "checkupdates", "checkupdatesquietly").
class TUpdateStorage {
public:
    virtual ~TUpdateStorage() = default;
    virtual QString ReadString(const QString& key, const QString& def) = 0;
    virtual void WriteString(const QString& key, const QString& value) = 0;
    virtual bool ReadBoolean(const QString& key, bool def) = 0;
    virtual void WriteBoolean(const QString& key, bool value) = 0;
    virtual void Flush() = 0;
};

class TSelfUpdater {
public:
    TSelfUpdater();

    // The check and the offer. 0 nothing newer is published; 1 the offer
    // dialog closed with OK; 2 the download, unpacking or start did not come
    // about (or the user stopped the download); 3 the version file could not
    // be fetched or the user declined. SpecialParams are the new
    // executable's arguments: "setup" and the program it replaces.
    std::uint16_t DoUpdate(const QString& Version, const QString& VersionURL,
                           const QString& SetupURL, const QStringList& SpecialParams,
                           const QString& SetupName, const QString& ProductURL);

    // Download, check, unpack and start; true when the new executable took
    // over and the application was asked to end. aFailureProc runs for every
    // failure and once more at the end of every attempt.
    bool Proceed(const TUpdateProgressProc& aProgressProc, const TUpdateCancelProc& aCancelProc,
                 const TUpdateFailureProc& aFailureProc);

    // Opens the major-upgrade page (FUpgradeURL + FUpgradeParameters); true.
    bool LearnMore(const TUpdateProgressProc& aProgressProc, const TUpdateCancelProc& aCancelProc,
                   const TUpdateFailureProc& aFailureProc);

    // The periodic check with its settings in Storage.
    static void CheckForUpdate(bool silent, bool atstart, const QString& Version,
                               const QString& VersionURL, const QString& DownloadURL,
                               const QString& SetupFileName, const QString& DownloadPage,
                               TUpdateStorage& Storage);

    // "?key=" and the MD5 of AppName joined with a fixed phrase.
    static QString MajorUpgradeParameters(const QString& AppName);
    // The text before the first "." of version.
    static QString MajorVersion(const QString& version);

    // Whether this process was started to hand over to `dest`: as root
    // through pkexec, by the program that runs from `dest`, which must be the
    // installed program (a regular executable named kInstalledProgramName)
    // and neither `source` nor this process's own file. Looks, touches nothing.
    static bool HandOverAllowed(const QString& source, const QString& dest);
    // Copies `source` (the running, new executable) over `dest`, keeping the
    // old file as PreviousVersionName(dest). Only when HandOverAllowed; up to
    // four tries, each after a one-second pause. False when not allowed or
    // when every try failed.
    static bool CopyMe(const QString& source, const QString& dest);
    // Waits half a second, then starts `location` without arguments when it
    // is an existing file. False when there is no such file.
    static bool StartMe(const QString& location);

    // `dest` without its extension, followed by "_previous.exe".
    static QString PreviousVersionName(const QString& dest);

    // The window the offer dialog is centred on and modal to; it must outlive
    // DoUpdate.
    void SetParentWindow(QWidget* parent) { FParentWindow = parent; }

private:
    // The HTTP client's work event during the download; false stops it.
    bool Work(std::int64_t count, std::int64_t declared);
    // Runs the downloaded archive's executable; true when it took over.
    bool StartSetup(const QString& archivePath);

    std::int32_t FStatus = 0;
    QString FSetupName;
    QString FSetupURL;
    QString FUpgradeURL;
    QString FUpgradeParameters;
    QStringList FParameters;
    TUpdateProgressProc FProgressProc;
    TUpdateCancelProc FCancelProc;
    TUpdateFailureProc FFailureProc;
    QWidget* FParentWindow = nullptr;
};

// The Help menu's update check: DoUpdate with the values of GetMyApp(), the
// running executable as the program to replace. Unless Silent, result 0
// shows UpToDateText and result 2 UpdatesNotAvailableText (information
// boxes). `parent` is the window the offer is modal to.
void RunUpdateCheck(bool Silent, QWidget* parent = nullptr);

// Texts of the check's two notices; the main window's translation sets them.
QString UpToDateText();
void SetUpToDateText(const QString& text);
QString UpdatesNotAvailableText();
void SetUpdatesNotAvailableText(const QString& text);
// Back to the built-in texts (program end, tests).
void FinalizeSelfUpdater();

}  // namespace ledgrove
