#pragma once

// The main window's side of the settings: the application store's keys,
// their defaults and the folders derived from the stores.

#include <QString>
#include <QStringList>

namespace ledgrove {

// Items the pattern boxes offer when nothing is stored.
QStringList defaultCurrencyFormats();
QStringList defaultSharesFormats();
QStringList defaultDateFormats();

// The QIF date order for a stored "inputdateformat": -1 (missing or no
// number) takes the system's default order, anything else outside 0..2 is 0.
int qifDateOrderFromSetting(int stored);

// Start-up of the product information (version text, message-box caption),
// before any window exists.
void initializeAppInformation();
void finishAppInformation();

void openSettingsStores(const QString& productKey);
// Program end: flushes and frees both stores.
void closeSettingsStores();
bool settingStored(const QString& key);
QString readSettingString(const QString& key, const QString& def);
int readSettingInteger(const QString& key, int def);
bool readSettingBool(const QString& key, bool def);
QStringList readSettingList(const QString& key);
void writeSettingString(const QString& key, const QString& value);
void writeSettingInteger(const QString& key, int value);
void writeSettingBool(const QString& key, bool value);
void writeSettingList(const QString& key, const QStringList& value);

// The user's translation folder: the maker-wide settings folder plus the
// product key, created when missing.
QString userTranslationFolder(const QString& productKey);
// Version text of the running program.
QString appVersionText();
// The caption text handed to the data-folder helper (translatable).
void setDataFolderCaptionText(const QString& value);

}  // namespace ledgrove
