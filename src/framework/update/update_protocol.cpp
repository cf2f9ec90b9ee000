/*
 * Reads the update service's version file as name=value lines, orders version texts by plain
 * comparison, turns a transfer's byte counts into a rounded percentage and screens the addresses
 * the updater may use. The functions keep no state; only IsUpdateAddressAllowed reads the shared
 * UpdaterSystem.
 */
#include "framework/update/update_protocol.h"

#include <QStringList>
#include <QUrl>

#include "framework/update/update_system.h"
#include "platform/legacy_text.h"

namespace ledgrove {

QString VersionFileValue(const QString& text, const QString& Name)
{
    QString normalised = text;
    // CR LF is folded first so it counts as one line end, not two; a lone CR is then turned into
    // LF.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        // Only the first "=" splits, so a value may itself hold "="; the first matching line wins
        // and later duplicates are ignored.
        if (line.left(eq).compare(Name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

VersionFile ParseVersionFile(const QByteArray& bytes)
{
    const QString text = platform::decodeLegacyText(bytes);
    VersionFile file;
    file.version = VersionFileValue(text, QStringLiteral("version"));
    file.description = VersionFileValue(text, QStringLiteral("description"));
    return file;
}

bool IsNewerVersion(const QString& Published, const QString& Installed)
{
    return QString::compare(Published, Installed, Qt::CaseSensitive) > 0;
}

int DownloadProgress(std::int64_t Count, std::int32_t Declared)
{
    if (Declared == 0 || Declared < Count) return 100;
    const std::int64_t scaled = Count * 100;
    std::int64_t quotient = scaled / Declared;
    const std::int64_t twice = (scaled % Declared) * 2;
    // Rounds half to even: Count 3, Declared 8 gives 300/8 = 37 remainder 4, twice 8 equals
    // Declared and 37 is odd, so 38; Count 1 gives 12 remainder 4 and stays 12.
    if (twice > Declared || (twice == Declared && quotient % 2 != 0)) ++quotient;
    return static_cast<int>(quotient);
}

bool IsUpdateAddressAllowed(const QString& URL)
{
    const QUrl url(URL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    return updaterSystem().allowLoopbackHttp && url.scheme() == u"http" &&
           url.host() == u"127.0.0.1";
}

}  // namespace ledgrove
