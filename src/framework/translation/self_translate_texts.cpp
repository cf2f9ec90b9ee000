/*
 * Keeps one process-wide SelfTranslateTexts, built from English defaults on first access. Callers
 * get a mutable reference, so a translation can overwrite its fields in place, and a reset copies
 * the defaults back. The send-failure text ends with a support address derived from the build's
 * web host.
 */
#include "framework/translation/self_translate_texts.h"

namespace ledgrove {

namespace {

// Built anew on each call, so a reset gets the defaults whatever was changed before.
SelfTranslateTexts defaultTexts()
{
    SelfTranslateTexts t;
    t.SaveFailedText =
        QStringLiteral("Could not save the language file. Please select another location");
    t.SaveDialogTitleText = QStringLiteral("Save the language file");
    t.ReceivedResponseText = QStringLiteral("Received response:");
    t.SendFailedText =
        QStringLiteral("Unable to send the file.\r\nPlease send us the file by email (") +
        supportEmailAddress() + QLatin1Char(')');
    t.SendOfferText = QStringLiteral(
        "Would you like to send the language file to us to be included on the official release?");
    t.NoTargetText =
        QStringLiteral("Nothing was saved: choose the language of the translation first.");
    return t;
}

SelfTranslateTexts& instance()
{
    // A function-local static, built on the first call with C++ thread-safe initialisation.
    static SelfTranslateTexts texts = defaultTexts();
    return texts;
}

}  // namespace

SelfTranslateTexts& selfTranslateTexts()
{
    return instance();
}

void resetSelfTranslateTexts()
{
    // Assigned in place, so references that callers already hold stay valid.
    instance() = defaultTexts();
}

QString supportEmailAddress()
{
    QString host = QStringLiteral(LEDGROVE_WEB_HOST);
    if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
    return QStringLiteral("support@") + host;
}

}  // namespace ledgrove
