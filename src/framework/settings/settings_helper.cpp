/*
 * Keeps typed settings as text in section "main" of an INI file through TStorage, and saves the
 * file after every change, so each write is on disk when it returns. Booleans, integers, floats
 * and dates are converted to and from strings and go through ReadString and WriteString. A string
 * list keeps its count under its key in "main" and its items in a section of its own. Two
 * process-wide stores sit in function-local statics: the getters create them without a file,
 * InitStorages picks and assigns their files, and FreeStorages flushes and destroys them. Without
 * a file, reads return the caller's default and writes do nothing.
 */
#include "framework/settings/settings_helper.h"

#include "framework/settings/ini_file.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/numbers.h"

namespace ledgrove {

namespace {

// Section that holds every scalar value and the item count of every list.
const QString kMain = QStringLiteral("main");
const QString kCompanyFile = QStringLiteral("vorlith.ini");
const QString kCompanyFolder = QStringLiteral("Vorlith");

// For example, key "Recent" gives "main_Recent", whose items are stored under the keys "0", "1",
// "2" and so on.
QString listSection(const QString& key)
{
    return QStringLiteral("main_") + key;
}

// The store is built on first call rather than at static initialisation. The getter, InitStorages
// and FreeStorages all reach the same pointer through this function.
std::unique_ptr<TStorage>& appStore()
{
    static std::unique_ptr<TStorage> store;
    return store;
}

std::unique_ptr<TStorage>& companyStore()
{
    static std::unique_ptr<TStorage> store;
    return store;
}

}  // namespace

TStorage::TStorage() = default;

// close() saves the file, which can throw. An exception leaving a destructor, which is noexcept by
// default, would call std::terminate.
TStorage::~TStorage()
{
    try {
        close();
    } catch (...) {
        // Every write was saved when it happened; nothing is left to lose.
    }
}

// Saving comes before reset so that in-memory changes reach the file. Afterwards FIni is null, so
// reads return defaults and writes do nothing until a file is assigned again.
void TStorage::close()
{
    if (FIni) {
        FIni->save();
        FIni.reset();
    }
}

// close() saves the previous file before the name changes, so its changes are not lost when the
// object switches files.
void TStorage::AssignFile(const QString& aFileName)
{
    close();
    FIniFileName = aFileName;
    FIni = std::make_unique<IniFile>(aFileName);
    Flush();
}

QString TStorage::FileName() const
{
    return FIniFileName;
}

QString TStorage::StorageFolder() const
{
    return platform::extractFilePath(FIniFileName);
}

void TStorage::Flush()
{
    if (FIni) FIni->save();
}

// An empty name means no file was ever assigned. Otherwise close() saves, and a new IniFile reads
// the same file again.
void TStorage::Reload()
{
    if (FIniFileName.isEmpty()) return;
    close();
    FIni = std::make_unique<IniFile>(FIniFileName);
}

bool TStorage::ValueStored(const QString& key) const
{
    return FIni && FIni->valueExists(kMain, key);
}

void TStorage::DeleteValue(const QString& key)
{
    if (!FIni) return;
    FIni->deleteKey(kMain, key);
    Flush();
}

// Booleans are stored as integers and any nonzero number counts as true: a stored "2" reads as
// true. Text that is not a number gives the default's 0 or 1.
bool TStorage::ReadBoolean(const QString& key, bool value) const
{
    return ReadInteger(key, value ? 1 : 0) != 0;
}

// An absent key is read as empty text and handed to the same conversion, so it takes the same path
// as text that is not a number.
std::int32_t TStorage::ReadInteger(const QString& key, std::int32_t value) const
{
    if (!FIni) return value;
    return platform::strToIntDef(FIni->readString(kMain, key, QString()), value);
}

double TStorage::ReadFloat(const QString& key, double value) const
{
    if (!FIni) return value;
    // If the conversion fails, value_or hands back the caller's default.
    return platform::tryStrToFloat(FIni->readString(kMain, key, QString())).value_or(value);
}

platform::DateTime TStorage::ReadDate(const QString& key, platform::DateTime value) const
{
    if (!FIni) return value;
    return platform::tryStrToDate(FIni->readString(kMain, key, QString())).value_or(value);
}

QString TStorage::ReadString(const QString& key, const QString& value) const
{
    if (!FIni) return value;
    return FIni->readString(kMain, key, value);
}

// The count is read first. A count of 3 reads the keys "0", "1" and "2" of the list's section, and
// a missing item becomes an empty string. A count of zero, a negative count or a missing count
// leaves the list empty.
void TStorage::ReadStringList(const QString& key, QStringList& value) const
{
    if (!FIni) return;
    value.clear();
    const std::int32_t n = ReadInteger(key, 0);
    const QString section = listSection(key);
    for (std::int32_t i = 0; i < n; ++i)
        value.append(FIni->readString(section, QString::number(i), QString()));
}

void TStorage::WriteBoolean(const QString& key, bool value)
{
    WriteInteger(key, value ? 1 : 0);
}

void TStorage::WriteInteger(const QString& key, std::int32_t value)
{
    WriteString(key, QString::number(value));
}

void TStorage::WriteFloat(const QString& key, double value)
{
    WriteString(key, platform::floatToStr(value));
}

void TStorage::WriteDate(const QString& key, platform::DateTime value)
{
    WriteString(key, platform::dateToStr(value));
}

// Every typed write ends here, so a failed save surfaces as an Error from any of them.
void TStorage::WriteString(const QString& key, const QString& value)
{
    if (!FIni) return;
    FIni->writeString(kMain, key, value);
    Flush();
}

// An empty list deletes its count key, so a later read returns an empty list.
void TStorage::WriteStringList(const QString& key, const QStringList& value)
{
    if (!FIni) return;
    if (!value.isEmpty())
        FIni->writeString(kMain, key, QString::number(value.size()));
    else
        FIni->deleteKey(kMain, key);
    const QString section = listSection(key);
    // The old items are erased first. Otherwise a list shrinking from 5 to 2 items would leave
    // keys "2" to "4" behind in the file.
    if (FIni->sectionExists(section)) FIni->eraseSection(section);
    for (qsizetype i = 0; i < value.size(); ++i)
        FIni->writeString(section, QString::number(i), value[i]);
    Flush();
}

// The returned reference stays valid until FreeStorages. A call after that creates a new store
// without a file.
TStorage& GetAppStorage()
{
    auto& s = appStore();
    if (!s) s = std::make_unique<TStorage>();
    return *s;
}

TStorage& GetCompanyStorage()
{
    auto& s = companyStore();
    if (!s) s = std::make_unique<TStorage>();
    return *s;
}

void InitStorages(const QString& ProductName)
{
    InitStorages(ProductName, platform::appDataFolder());
}

// Each file is placed on its own. For example, with base "/cfg" and product "Ledgrove": if
// "/cfg/Ledgrove.ini" exists it is used; otherwise the file becomes "/cfg/Vorlith/Ledgrove.ini"
// and that folder is created. b starts as the same base, so the company file is decided
// independently.
void InitStorages(const QString& ProductName, const QString& AppDataBase)
{
    QString a = platform::includeTrailingSeparator(AppDataBase);
    QString b = a;
    const QString appFile = ProductName + QStringLiteral(".ini");
    if (!platform::fileExists(a + appFile)) {
        a += kCompanyFolder + u'/';
        platform::forceDirectories(a);
    }
    if (!platform::fileExists(b + kCompanyFile)) {
        b += kCompanyFolder + u'/';
        platform::forceDirectories(b);
    }
    GetAppStorage().AssignFile(a + appFile);
    GetCompanyStorage().AssignFile(b + kCompanyFile);
}

// The application store is freed first, then the company store.
void FreeStorages()
{
    // A flush that fails here repeats a write failure the caller was already
    // told about; it must not stop the program's end or keep a store alive.
    for (auto* store : {&appStore(), &companyStore()}) {
        if (!*store) continue;
        try {
            (*store)->Flush();
        } catch (const Error&) {
        }
        // Runs even when the flush threw, so the store is always destroyed.
        store->reset();
    }
}

}  // namespace ledgrove
