/*
 * Thin wrappers that let the main window reach the framework's product information and settings
 * stores. They also supply the default pattern lists offered in the format boxes. Start-up and end
 * go through the product-configuration calls, and the store calls take a product key. Every read
 * and write forwards to the application store from GetAppStorage, passing the caller's default
 * through unchanged.
 */
#include "app/main/main_window_settings.h"

#include "framework/appinfo/product_config.h"
#include "framework/settings/settings_helper.h"
#include "framework/util/utils.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

namespace {

const QString kDataFolderDefault = QStringLiteral("Select a folder to save data files");

}  // namespace

QStringList defaultCurrencyFormats()
{
    // Each item pairs two patterns split by ';', as in 0.00 and (0.00).
    return {QStringLiteral("0.00;-0.00"),  QStringLiteral("0.00;(0.00)"),
            QStringLiteral("#.00;-#.00"),  QStringLiteral(",0.00;,0.00"),
            QStringLiteral(",#.00;,#.00"), QStringLiteral("0;-0"),
            QStringLiteral("#;-#")};
}

QStringList defaultSharesFormats()
{
    // The same shapes as the currency list, with four decimals, plus the same two whole-number
    // patterns.
    return {QStringLiteral("0.0000;-0.0000"),
            QStringLiteral("0.0000;(0.0000)"),
            QStringLiteral("#.0000;-#.0000"),
            QStringLiteral(",0.0000;,0.0000"),
            QStringLiteral(",#.0000;,#.0000"),
            QStringLiteral("0;-0"),
            QStringLiteral("#;-#")};
}

QStringList defaultDateFormats()
{
    return {QStringLiteral("YYYY-MM-DD"), QStringLiteral("#YYYY-MM-DD#")};
}

int qifDateOrderFromSetting(int stored)
{
    // qMax keeps a negative index from the date helper at order 0. For example, 1 stays 1, while 5
    // or -3 give 0.
    if (stored == -1) return qMax(0, TDateHelper::GetDateFormatIndex(QString()));
    return (stored < 0 || stored > 2) ? 0 : stored;
}

void initializeAppInformation()
{
    // Fills the product information and captions message boxes with the
    // product key.
    StartProductConfiguration();
}

void finishAppInformation()
{
    // Ends the product configuration first, then the shared utilities.
    FinishProductConfiguration();
    FinalizeUtils();
}

void openSettingsStores(const QString& productKey)
{
    InitStorages(productKey);
}

void closeSettingsStores()
{
    FreeStorages();
}

bool settingStored(const QString& key)
{
    return GetAppStorage().ValueStored(key);
}

QString readSettingString(const QString& key, const QString& def)
{
    return GetAppStorage().ReadString(key, def);
}

int readSettingInteger(const QString& key, int def)
{
    return GetAppStorage().ReadInteger(key, def);
}

bool readSettingBool(const QString& key, bool def)
{
    return GetAppStorage().ReadBoolean(key, def);
}

QStringList readSettingList(const QString& key)
{
    // The list starts empty and is filled through the store's out-parameter.
    QStringList list;
    GetAppStorage().ReadStringList(key, list);
    return list;
}

void writeSettingString(const QString& key, const QString& value)
{
    GetAppStorage().WriteString(key, value);
}

void writeSettingInteger(const QString& key, int value)
{
    GetAppStorage().WriteInteger(key, value);
}

void writeSettingBool(const QString& key, bool value)
{
    GetAppStorage().WriteBoolean(key, value);
}

void writeSettingList(const QString& key, const QStringList& value)
{
    GetAppStorage().WriteStringList(key, value);
}

QString userTranslationFolder(const QString& productKey)
{
    // The caption passed here is whatever setDataFolderCaptionText last set, so set it first when
    // it must be translated.
    return GetDataFolder(productKey, DataFolderCaptionText(), GetCompanyStorage().StorageFolder());
}

QString appVersionText()
{
    return AppVersionText();
}

void setDataFolderCaptionText(const QString& value)
{
    SetDataFolderCaptionText(value);
}

}  // namespace ledgrove
