/*
 * Finds, offers, downloads and starts a newer version. CheckForUpdate uses stored settings and the
 * day of the last check to decide whether to check and whether to ask first. DoUpdate reads the
 * published version file and, when that version is newer, shows the offer with Proceed as its
 * action. Proceed downloads the archive into a private temporary folder, reporting through Work to
 * the dialog's callbacks, and passes a complete archive to StartSetup. StartSetup extracts the
 * setup executable, checks it against the archive's record, runs it elevated, then starts the
 * program again and ends this process.
 */
#include "framework/update/self_updater.h"

#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "framework/appinfo/my_app.h"
#include "framework/update/form_selfupdate.h"
#include "framework/update/form_updatecheck.h"
#include "framework/update/update_protocol.h"
#include "framework/update/update_system.h"
#include "framework/util/utils.h"
#include "framework/util/utils_www.h"
#include "framework/zip/setup_unzip.h"
#include "framework/zip/zip_archive.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/numbers.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace p = platform;

namespace {

// The version file's read time-out.
constexpr int kVersionTimeoutMs = 15000;
// A download that stalls this long is given up: the cancel query only runs
// when data arrives, so a silent server would otherwise hold the dialog.
constexpr int kDownloadTimeoutMs = 60000;

// These are storage keys: the day of the last check as a decimal day number, and the two options
// of TfmUpdateCheck.
const QString kLastUpdateKey = QStringLiteral("lastupdate");
const QString kCheckUpdatesKey = QStringLiteral("checkupdates");
const QString kQuietlyKey = QStringLiteral("checkupdatesquietly");

// These are the messages shown after a check; the Set functions replace them, and
// FinalizeSelfUpdater restores these defaults.
struct UpdaterTexts {
    QString upToDate = QStringLiteral("The application is up to date");
    QString notAvailable = QStringLiteral("Updates are not available at this moment");
};

UpdaterTexts& texts()
{
    static UpdaterTexts t;
    return t;
}

// Set when a download starts, cleared by the work handler on a cancel.
bool& downloadFlag()
{
    static bool flag = false;
    return flag;
}

std::int32_t todayNumber()
{
    return static_cast<std::int32_t>(p::today());
}

// These are the arguments the elevated setup receives: the word setup and the path of the running
// program, which StartSetup also starts again afterwards.
QStringList handOverParameters()
{
    return QStringList{QStringLiteral("setup"), p::executablePath()};
}

// The executable taken out of the archive must be exactly what the archive
// recorded for its entry: the same length and the same CRC-32.
bool matchesArchiveRecord(const QString& archivePath, const QString& exePath)
{
    try {
        TZipArchive archive;
        archive.OpenArchive(archivePath);
        TZipEntry* entry = archive.ZipEntries().GetEntryByName(p::extractFileName(exePath));
        // The entry is found by the extracted file's name alone. A missing entry, an unreadable
        // file or a size that differs from the record fails before any CRC is computed; an
        // exception counts as a mismatch too.
        if (!entry) return false;
        const TCentralDirectoryFile* record = entry->CentralDirectoryFile();
        QFile file(exePath);
        if (!file.open(QIODevice::ReadOnly)) return false;
        if (file.size() != qint64(record->UnCompressedSize())) return false;
        uLong crc = crc32(0L, Z_NULL, 0);
        while (!file.atEnd()) {
            const QByteArray piece = file.read(65536);
            if (piece.isEmpty()) return false;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()),
                        static_cast<uInt>(piece.size()));
        }
        return static_cast<std::uint32_t>(crc) == record->FCrc32;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TSelfUpdater::TSelfUpdater()
{
    FStatus = 0;
    FProgressProc = nullptr;
}

std::uint16_t TSelfUpdater::DoUpdate(const QString& Version, const QString& VersionURL,
                                     const QString& SetupURL, const QStringList& SpecialParams,
                                     const QString& SetupName, const QString& ProductURL)
{
    // 3 stands for no answer: a refused address, a failed read, or a dialog closed with a result
    // other than MrOk or MrAbort. 0 means the published version is not newer.
    std::uint16_t result = 3;
    FSetupName = SetupName;
    FSetupURL = SetupURL;
    FParameters = SpecialParams;

    if (!IsUpdateAddressAllowed(VersionURL)) return result;
    p::HttpOptions options;
    options.inactivityTimeoutMs = kVersionTimeoutMs;
    const p::HttpResponse answer = p::httpGet(VersionURL, options);
    if (!answer.ok) return result;

    const VersionFile published = ParseVersionFile(answer.body);
    if (!IsNewerVersion(published.version, Version)) return 0;

    const TUpdateProceedProc proceed =
        [this](const TUpdateProgressProc& progress, const TUpdateCancelProc& cancel,
               const TUpdateFailureProc& failure) { return Proceed(progress, cancel, failure); };
    const std::uint16_t closed =
        TfmSelfUpdate::ShowUpdate(published.version, published.description, proceed, ProductURL,
                                  ProductURL, false, FParentWindow);
    // MrOk comes when the action answered true, MrAbort when it ran without starting the setup.
    if (closed == p::MrOk)
        result = 1;
    else if (closed == p::MrAbort)
        result = 2;
    return result;
}

bool TSelfUpdater::Work(std::int64_t count, std::int64_t declared)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    // A declared length that does not fit in 32 bits is passed as -1. For example, a declared 5
    // 000 000 000 bytes becomes -1, while 80 000 000 passes unchanged.
    const std::int32_t length =
        declared >= lo && declared <= hi ? static_cast<std::int32_t>(declared) : -1;
    if (FProgressProc) FProgressProc(DownloadProgress(count, length));
    // The cancel query runs after every report. A cancel clears the download flag so Proceed keeps
    // nothing, and returning false stops the transfer.
    if (FCancelProc && FCancelProc()) {
        downloadFlag() = false;
        return false;
    }
    return true;
}

bool TSelfUpdater::Proceed(const TUpdateProgressProc& aProgressProc,
                           const TUpdateCancelProc& aCancelProc,
                           const TUpdateFailureProc& aFailureProc)
{
    FProgressProc = aProgressProc;
    FCancelProc = aCancelProc;
    FFailureProc = aFailureProc;
    // This guards against a null callback; it can run several times within one call.
    const auto failure = [this] {
        if (FFailureProc) FFailureProc();
    };
    const UpdaterSystem& system = updaterSystem();

    // A folder only this user can enter: what lands in it is run as root,
    // so nobody else may plant, swap or change a file there.
    QTemporaryDir folder(GetTempFolder() + QStringLiteral("ledgrove-update-XXXXXX"));
    // Failures to create the folder or the file are thrown rather than reported through the
    // callback; btUpdateClick shows them.
    if (!folder.isValid())
        throw Error(
            QStringLiteral("Cannot create a folder for the update: %1").arg(folder.errorString()));
    // QTemporaryDir by default removes this folder and everything in it when it goes out of scope
    // at the end of Proceed.
    const QString target = p::includeTrailingSeparator(folder.path()) + FSetupName;
    // A leftover file that cannot be removed is reported, but the download still goes ahead into
    // the truncating open below.
    if (QFile::exists(target) && !QFile::remove(target)) failure();

    QFile archive(target);
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(target, archive.errorString()));

    downloadFlag() = true;
    bool outcome = false;
    if (!IsUpdateAddressAllowed(FSetupURL)) {
        failure();
    } else {
        bool refused = false;
        qint64 declared = -1;
        p::HttpOptions options;
        options.inactivityTimeoutMs = kDownloadTimeoutMs;
        // This runs for each chunk: it keeps the latest declared total for the length check below,
        // and refuses once the declared or received size passes maxArchiveBytes.
        options.progress = [&](qint64 received, qint64 total) {
            declared = total;
            if (total > system.maxArchiveBytes || received > system.maxArchiveBytes) {
                refused = true;
                return false;
            }
            return Work(received, total);
        };
        const p::HttpResponse answer = p::httpGet(FSetupURL, options);
        // When Work stopped the transfer, the outcome is the download flag, which a user cancel
        // has cleared; a size refusal counts as a failure instead.
        if (answer.cancelled && !refused) {
            outcome = downloadFlag();
        } else if (!answer.ok || refused) {
            failure();
        } else {
            // Checked before anything is kept: the whole announced length,
            // and no more than the largest archive accepted.
            bool complete = answer.body.size() <= system.maxArchiveBytes;
            // Example: a declared length of 1 000 bytes with 999 received is incomplete; with no
            // declared length (-1), only the size limit applies.
            if (complete && declared >= 0) complete = answer.body.size() == declared;
            if (complete && archive.write(answer.body) == answer.body.size() && archive.flush())
                outcome = downloadFlag();
            else
                failure();
        }
    }
    archive.close();
    // A partial or refused download never stays.
    if (!outcome) archive.remove();

    bool result = false;
    if (outcome && p::fileExists(target)) result = StartSetup(target);
    // Last in every case, also after a start: the dialog relies on it.
    failure();
    return result;
}

bool TSelfUpdater::StartSetup(const QString& archivePath)
{
    const QString exe = ExtractSetupExecutable(archivePath);
    if (exe.isEmpty() || !p::fileExists(exe)) return false;
    // A mismatching executable is deleted before anything runs it.
    if (!matchesArchiveRecord(archivePath, exe)) {
        QFile::remove(exe);
        return false;
    }
    // Only the owner may read, write and run it before it is run as root.
    if (!QFile::setPermissions(
            exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // The new executable copies itself over the program as root and ends;
    // a declined prompt or a failed copy leaves this program running.
    if (!updaterSystem().runElevated(exe, FParameters)) return false;
    // The program path from handOverParameters is started again only after the elevated run
    // succeeded, and this process then ends.
    const QString program = FParameters.value(1);
    if (p::fileExists(program)) p::uiServices().startProgram(program, QStringList());
    updaterSystem().terminate();
    return true;
}

bool TSelfUpdater::LearnMore(const TUpdateProgressProc&, const TUpdateCancelProc&,
                             const TUpdateFailureProc&)
{
    // This ignores the callbacks, opens the upgrade page with the key parameters appended, and
    // always answers true.
    OpenURL(FUpgradeURL + FUpgradeParameters);
    return true;
}

QString TSelfUpdater::MajorUpgradeParameters(const QString& AppName)
{
    // The key is the MD5 hex digest of the application name followed by a fixed text.
    return QStringLiteral("?key=") + MD5Hex(AppName + QStringLiteral("Blue kettles hum softly."));
}

QString TSelfUpdater::MajorVersion(const QString& version)
{
    // Example: "3.2.1" gives "3"; a version without a dot is returned whole.
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

void TSelfUpdater::CheckForUpdate(bool silent, bool atstart, const QString& Version,
                                  const QString& VersionURL, const QString& DownloadURL,
                                  const QString& SetupFileName, const QString& DownloadPage,
                                  TUpdateStorage& Storage)
{
    const auto storeToday = [&Storage] {
        Storage.WriteString(kLastUpdateKey, QString::number(todayNumber()));
        Storage.Flush();
    };
    // A silent call checks at most once per 30 days. Example: with the last check stored as day
    // 45000 and now at 45031.2, the difference 31.2 passes; with no stored day, the fallback of 31
    // days back always passes.
    if (silent) {
        const std::int32_t fallback = todayNumber() - 31;
        const std::int32_t last =
            p::strToIntDef(Storage.ReadString(kLastUpdateKey, QString::number(fallback)), fallback);
        if (!(p::now() - last > 30.0)) return;
    }

    TUpdateSettings settings;
    settings.DoChecks = Storage.ReadBoolean(kCheckUpdatesKey, true);
    settings.DoQuietly = Storage.ReadBoolean(kQuietlyKey, false);

    bool goOn = true;
    bool ask = true;
    // A silent call at start runs only with the quiet option and asks nothing; a later silent call
    // runs only without it and asks first; a call that is not silent always asks.
    if (silent && atstart) {
        goOn = settings.DoQuietly;
        ask = false;
    } else if (silent) {
        goOn = !settings.DoQuietly;
    }
    if (!goOn) return;

    if (ask) {
        const bool check = TfmUpdateCheck::CheckForUpdate(settings);
        Storage.WriteBoolean(kCheckUpdatesKey, settings.DoChecks);
        Storage.WriteBoolean(kQuietlyKey, settings.DoQuietly);
        if (!check) {
            // Declining also counts as today's check, so a later silent call waits another 30
            // days.
            storeToday();
            return;
        }
    }

    {
        TSelfUpdater updater;
        const std::uint16_t result = updater.DoUpdate(
            Version, VersionURL, DownloadURL, handOverParameters(), SetupFileName, DownloadPage);
        storeToday();
        // A quiet start check reports nothing. Otherwise code 0 and code 2 each get a message,
        // while 1 and 3 get none.
        if (ask || !silent) {
            if (result == 0)
                ShowMessageBox(UpToDateText(), p::MbInformationOk);
            else if (result == 2)
                ShowMessageBox(UpdatesNotAvailableText(), p::MbInformationOk);
        }
    }
    storeToday();
}

// This checks without the options dialog or the stored day; Silent only suppresses the closing
// message.
void RunUpdateCheck(bool Silent, QWidget* parent)
{
    const TMyApp& app = GetMyApp();
    TSelfUpdater updater;
    updater.SetParentWindow(parent);
    const std::uint16_t result =
        updater.DoUpdate(app.Version, app.VersionURL, app.DownloadURL, handOverParameters(),
                         app.SetupFileName, app.DownloadWebURL);
    if (Silent) return;
    if (result == 0)
        ShowMessageBox(UpToDateText(), p::MbInformationOk);
    else if (result == 2)
        ShowMessageBox(UpdatesNotAvailableText(), p::MbInformationOk);
}

QString UpToDateText()
{
    return texts().upToDate;
}

void SetUpToDateText(const QString& text)
{
    texts().upToDate = text;
}

QString UpdatesNotAvailableText()
{
    return texts().notAvailable;
}

void SetUpdatesNotAvailableText(const QString& text)
{
    texts().notAvailable = text;
}

void FinalizeSelfUpdater()
{
    texts() = UpdaterTexts();
    downloadFlag() = false;
}

}  // namespace ledgrove
