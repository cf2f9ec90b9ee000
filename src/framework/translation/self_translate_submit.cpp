/*
 * SendLanguageFile reads a language file and posts it as a multipart form to "lib/translate.php"
 * under the given home address. The form also carries the program's internal name, version and
 * language code. The server's reply is decoded as legacy text and shown after a heading. A failed
 * read or request shows SendFailedText, which holds the support address, and returns false.
 */
#include <QMimeDatabase>

#include "framework/translation/self_translate.h"
#include "framework/translation/self_translate_texts.h"
#include "framework/util/utils.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/legacy_text.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace p = ledgrove::platform;

namespace {

// A server that stops answering for this long is given up, so a stalled
// exchange cannot freeze the window for good.
constexpr int kInactivityTimeoutMs = 60000;

// The type is chosen by extension only, so the file's content is never inspected; an unknown or
// default type gives application/octet-stream.
QString contentTypeForFile(const QString& fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name()
                                               : QStringLiteral("application/octet-stream");
}

}  // namespace

bool TfmSelfTranslate::SendLanguageFile(const QString& aLanguage, const QString& aFileName,
                                        const QString& AppInternalName, const QString& AppVersion,
                                        const QString& aUrlHome)
{
    const SelfTranslateTexts& t = selfTranslateTexts();
    QByteArray content;
    // A file that cannot be read gets the same message as a failed request, and nothing is sent.
    try {
        content = p::readFileBytes(aFileName);
    } catch (const Error&) {
        ShowMessageBox(t.SendFailedText, p::MbInformationOk);
        return false;
    }

    // Plain fields carry UTF-8 text with no file name or type; only the "file" part has the bare
    // file name and a content type.
    const QList<p::MultipartField> fields = {
        {QStringLiteral("type"), AppInternalName.toUtf8(), QString(), QString()},
        {QStringLiteral("version"), AppVersion.toUtf8(), QString(), QString()},
        {QStringLiteral("language"), aLanguage.toUtf8(), QString(), QString()},
        {QStringLiteral("file"), content, p::extractFileName(aFileName),
         contentTypeForFile(aFileName)},
    };
    p::HttpOptions options;
    options.inactivityTimeoutMs = kInactivityTimeoutMs;
    // The home address is joined as it is, so it must end with a slash for the path to be right.
    const p::HttpResponse response =
        p::httpPostMultipart(aUrlHome + QStringLiteral("lib/translate.php"), fields, options);
    if (!response.ok) {
        ShowMessageBox(t.SendFailedText, p::MbInformationOk);
        return false;
    }
    ShowMessageBox(
        t.ReceivedResponseText + QStringLiteral("\r\n") + p::decodeLegacyText(response.body),
        p::MbInformationOk);
    // True only means the request succeeded; whatever the server answered has already been shown
    // to the user.
    return true;
}

}  // namespace ledgrove
