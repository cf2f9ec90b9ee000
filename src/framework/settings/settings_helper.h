#pragma once

// The settings store: typed values in section "main" of an INI file, string
// lists in sections "main_<key>", every change written to disk at once; and
// the two process-wide stores with the start-up routine that finds their
// files.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/dates.h"

namespace ledgrove {

class IniFile;

class TStorage {
public:
    TStorage();   // without a file: reads give the defaults, writes do nothing
    ~TStorage();  // closes the file (flushes it first)
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // Flushes and drops an open file, then opens aFileName (which need not
    // exist) and flushes.
    void AssignFile(const QString& aFileName);
    QString FileName() const;
    // Folder of the file with a trailing "/".
    QString StorageFolder() const;
    void Flush();
    // Flushes, drops and reopens the same file; nothing without a file name.
    void Reload();

    bool ValueStored(const QString& key) const;
    void DeleteValue(const QString& key);

    bool ReadBoolean(const QString& key, bool value) const;
    std::int32_t ReadInteger(const QString& key, std::int32_t value) const;
    double ReadFloat(const QString& key, double value) const;
    platform::DateTime ReadDate(const QString& key, platform::DateTime value) const;
    QString ReadString(const QString& key, const QString& value) const;
    // Replaces `value` with the stored list; untouched without a file.
    void ReadStringList(const QString& key, QStringList& value) const;

    // Each write and delete is on disk when it returns; a file that can't be
    // written raises ledgrove::Error.
    void WriteBoolean(const QString& key, bool value);
    void WriteInteger(const QString& key, std::int32_t value);
    void WriteFloat(const QString& key, double value);
    void WriteDate(const QString& key, platform::DateTime value);
    void WriteString(const QString& key, const QString& value);
    void WriteStringList(const QString& key, const QStringList& value);

private:
    void close();

    QString FIniFileName;
    std::unique_ptr<IniFile> FIni;
};

// The application store ("Ledgrove.ini") and the maker-wide store
// ("vorlith.ini"), created without a file on first use.
TStorage& GetAppStorage();
TStorage& GetCompanyStorage();

// Finds and assigns both files under the application-data folder (the XDG
// config home): a file already lying directly there keeps being used,
// otherwise it lives in the subfolder "Vorlith", which is created.
void InitStorages(const QString& ProductName);
// The same under another base folder (tests).
void InitStorages(const QString& ProductName, const QString& AppDataBase);

// Program end and tests: flushes and frees the application store, then the
// maker-wide store.
void FreeStorages();

}  // namespace ledgrove
