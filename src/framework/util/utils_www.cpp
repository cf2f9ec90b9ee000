/*
 * Builds a urlencoded body from name=value lines and posts it through the platform HTTP client
 * with a one-minute inactivity limit, returning the answer as UTF-8 text; SendForm posts the same
 * way and drops the answer. MD5Hex reduces a text to 7-bit ASCII before hashing.
 */
#include "framework/util/utils_www.h"

#include <QCryptographicHash>

#include "platform/http.h"

namespace ledgrove {

namespace {

// The client's own limit: a server that stops sending for this long is
// given up, so a stalled exchange cannot hang the window forever.
constexpr int kInactivityTimeoutMs = 60000;

}  // namespace

QByteArray FormBody(const QStringList& Fields)
{
    QByteArray body;
    for (const QString& line : Fields) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is sent with an empty value: "flag" becomes "flag=&".
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // An empty field list gives an empty body.
        body += platform::formEncode(name) + '=' + platform::formEncode(value) + '&';
    }
    return body;
}

bool PostForm(const QString& URL, const QStringList& Fields, QString& Response)
{
    platform::HttpOptions options;
    options.inactivityTimeoutMs = kInactivityTimeoutMs;
    options.headers.append(qMakePair(QByteArray("Accept-Charset"), QByteArray("UTF-8")));
    const platform::HttpResponse r = platform::httpPost(
        URL, FormBody(Fields), "application/x-www-form-urlencoded; charset=UTF-8", options);
    if (!r.ok) return false;
    // Response is written only here, so a failed post leaves the caller's value as it was.
    Response = QString::fromUtf8(r.body);
    return true;
}

bool SendForm(const QString& URL, const QStringList& Fields)
{
    QString ignored;
    return PostForm(URL, Fields, ignored);
}

QString MD5Hex(const QString& AStr)
{
    QByteArray ascii;
    ascii.reserve(AStr.size());
    for (qsizetype i = 0; i < AStr.size(); ++i) {
        const QChar c = AStr[i];
        if (c.unicode() < 0x80) {
            ascii += char(c.unicode());
        } else {
            // "é" and a character written as a surrogate pair each add a single "?"; a lone
            // surrogate also adds one.
            ascii += '?';
            // A surrogate pair is one character.
            if (c.isHighSurrogate() && i + 1 < AStr.size() && AStr[i + 1].isLowSurrogate()) ++i;
        }
    }
    // toHex yields lower-case digits; they are upper-cased here.
    return QString::fromLatin1(
        QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper());
}

}  // namespace ledgrove
