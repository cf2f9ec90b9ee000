/*
 * Fills the process-wide product record at start-up. The running executable's version text is kept
 * in a function-local static and used to build the update addresses with a percent-encoded version
 * query. FinishProductConfiguration clears that text at program end.
 */
#include "framework/appinfo/product_config.h"

#include <QUrl>

#include "framework/appinfo/my_app.h"
#include "framework/util/utils.h"

namespace ledgrove {

namespace {

QString& versionText()
{
    static QString text;
    return text;
}

QString versionQuery(const QString& version)
{
    // For example, version "1.2 beta" gives "?version=1.2%20beta". toPercentEncoding yields only
    // ASCII, so fromLatin1 reads it back exactly.
    return QStringLiteral("?version=") + QString::fromLatin1(QUrl::toPercentEncoding(version));
}

}  // namespace

QString ProductKey()
{
    return QStringLiteral("Ledgrove");
}

ProductHosts ProductHosts::fromBuild()
{
    return ProductHosts{QStringLiteral(LEDGROVE_UPDATE_HOST), QStringLiteral(LEDGROVE_WEB_HOST)};
}

QString AppVersionText()
{
    return versionText();
}

void StartProductConfiguration()
{
    StartProductConfiguration(ProductHosts::fromBuild());
}

void StartProductConfiguration(const ProductHosts& hosts, const QString& exeName)
{
    // versionText is set first because the version field and both update addresses below read it.
    versionText() = GetAppVersion(exeName);
    TMyApp& app = GetMyApp();
    app.Name = ProductKey();
    app.Version = versionText();
    const QString update = QStringLiteral("https://") + hosts.updateHost;
    app.VersionURL = update + QStringLiteral("/ledgrove.inf") + versionQuery(versionText());
    app.DownloadURL = update + QStringLiteral("/ledgrove.zip") + versionQuery(versionText());
    app.DownloadWebURL =
        QStringLiteral("https://") + hosts.webHost + QStringLiteral("/ledgrove/download");
    app.SetupFileName = QStringLiteral("Ledgrove.zip");
    SetAppTitle(ProductKey());
}

void FinishProductConfiguration()
{
    versionText().clear();
}

}  // namespace ledgrove
