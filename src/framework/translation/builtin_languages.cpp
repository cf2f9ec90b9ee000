#include "framework/translation/builtin_languages.h"

#include <QFile>

namespace ledgrove {

namespace {

// The resources live in a static library: nothing would pull them into the
// program unless they are registered explicitly.
void registerBuiltInLanguages()
{
    static const bool done = [] { return true; }();
    (void)done;
}

}  // namespace

QString builtInLanguagePath(const QString& resourceName)
{
    return QStringLiteral(":/languages/") + resourceName;
}

bool builtInLanguageExists(const QString& resourceName)
{
    registerBuiltInLanguages();
    if (resourceName.isEmpty() || resourceName.contains(QLatin1Char('/')))
        return false;
    return QFile::exists(builtInLanguagePath(resourceName));
}

std::optional<QByteArray> readBuiltInLanguage(const QString& resourceName)
{
    if (!builtInLanguageExists(resourceName))
        return std::nullopt;
    QFile f(builtInLanguagePath(resourceName));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

}  // namespace ledgrove
