/*
 * Builds the program's web addresses from one host name, the LEDGROVE_WEB_HOST string literal
 * fixed at build time; each is an https address, and the help address extends the home page.
 */
#include "app/main/web_addresses.h"

namespace ledgrove {

namespace {

QString webHost()
{
    return QStringLiteral(LEDGROVE_WEB_HOST);
}

}  // namespace

QString productHomePageUrl()
{
    return QStringLiteral("https://") + webHost() + QStringLiteral("/ledgrove/");
}

QString productHelpPageUrl()
{
    return productHomePageUrl() + QStringLiteral("help");
}

QString makerHomePageUrl()
{
    return QStringLiteral("https://") + webHost() + QStringLiteral("/");
}

QString clipboardProductUrl()
{
    return QStringLiteral("https://") + webHost() +
           QStringLiteral("/clipboard-export/?ref=ledgrove");
}

}  // namespace ledgrove
