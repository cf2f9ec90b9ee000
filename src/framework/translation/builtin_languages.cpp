#include "framework/translation/builtin_languages.h"

#include <QFile>

// The resources live in a static library: nothing would pull them into the
// program unless they are registered explicitly (outside any namespace).
static void initLanguageResources()
{
    Q_INIT_RESOURCE(languages);
}

namespace ledgrove {

namespace {

void registerBuiltInLanguages()
{
    static const bool done = [] {
        initLanguageResources();
        return true;
    }();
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
    if (resourceName.isEmpty() || resourceName.contains(QLatin1Char('/'))) return false;
    return QFile::exists(builtInLanguagePath(resourceName));
}

std::optional<QByteArray> readBuiltInLanguage(const QString& resourceName)
{
    if (!builtInLanguageExists(resourceName)) return std::nullopt;
    QFile f(builtInLanguagePath(resourceName));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

}  // namespace ledgrove
