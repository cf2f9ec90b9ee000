#pragma once

// The product's configuration, applied once at start-up before any window
// exists: the version text, the application information record and the
// application title.

#include <QString>

namespace ledgrove {

// The product key: settings file name, message box captions, update type.
QString ProductKey();

// Host names of the maker's services; build-time configuration
// (LEDGROVE_UPDATE_HOST, LEDGROVE_WEB_HOST), replaceable in tests.
struct ProductHosts {
    QString updateHost;
    QString webHost;
    static ProductHosts fromBuild();
};

// The version text of the running executable, empty until start-up.
QString AppVersionText();

// Start-up: AppVersionText = GetAppVersion(exeName) (empty: the running
// executable), fills GetMyApp() and sets the application title. The update
// addresses use https (the updater runs what it downloads with
// administrator rights) and carry the version percent-encoded.
void StartProductConfiguration();
void StartProductConfiguration(const ProductHosts& hosts, const QString& exeName = QString());

// Program end: clears AppVersionText.
void FinishProductConfiguration();

}  // namespace ledgrove
