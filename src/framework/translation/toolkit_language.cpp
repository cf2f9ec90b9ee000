#include "framework/translation/toolkit_language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace ledgrove {

namespace {

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void removeInstalled()
{
    if (!installed()) return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeTranslator(installed().get());
    installed().reset();
}

// "en-ca" names the locale "en_CA"; "default" and unknown codes give the C locale.
QLocale localeOf(const QString& code)
{
    QString name = code;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QLocale(name);
}

}  // namespace

void followProgramLanguage(const QString& code)
{
    if (!QCoreApplication::instance()) return;
    removeInstalled();
    const QLocale locale = localeOf(code);
    if (locale.language() != QLocale::C) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            installed() = std::move(translator);
    }
    // Set from the language itself: a translation made in the editor has no
    // toolkit file to say which way it is written.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(locale.textDirection());
}

void resetToolkitLanguage()
{
    removeInstalled();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
}

}  // namespace ledgrove
