#pragma once

// Web addresses the main window opens. The host is configuration.

#include <QString>

namespace ledgrove {

QString productHomePageUrl();  // https://<host>/ledgrove/
QString productHelpPageUrl();  // the home page followed by "help"
QString makerHomePageUrl();    // https://<host>/
// The page about the maker's product that copies transactions to the
// clipboard, naming this program as the referrer.
QString clipboardProductUrl();

}  // namespace ledgrove
