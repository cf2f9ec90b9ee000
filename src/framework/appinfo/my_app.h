#pragma once

// The process-wide facts about the product: its key, version text and the
// update service's addresses. Filled once at start-up (product_config.h).

#include <QString>

namespace ledgrove {

class TMyApp {
public:
    QString Name;            // the product key, "Ledgrove"
    QString Version;         // the version text
    QString VersionURL;      // update version file, with "?version=" and the version
    QString DownloadURL;     // update archive, with "?version=" and the version
    QString DownloadWebURL;  // the product's download page
    QString SetupFileName;   // local name of the downloaded archive
};

// Created with every text empty on the first call; lives until the process ends.
TMyApp& GetMyApp();

// Back to every text empty (tests).
void ResetMyApp();

}  // namespace ledgrove
