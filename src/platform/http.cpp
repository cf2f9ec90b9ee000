/*
 * Runs blocking HTTP GET and POST requests by driving one QNetworkReply to completion on a local
 * event loop, then folding the transport result, status and body into an HttpResponse. The public
 * functions only build the request body and pass it to run(), which owns the manager, reply and
 * any multipart payload for the length of the call. An optional inactivity timer and the progress
 * callback can both abort the reply, and flags record which one did.
 */
#include "platform/http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace ledgrove::platform {

namespace {

enum class Method { Get, Post };

// Runs one request to its end on a local event loop. The inactivity timer
// restarts whenever bytes move; the progress callback can cancel.
HttpResponse run(Method method, const QString& url, const QByteArray* body,
                 const QByteArray& contentType, QHttpMultiPart* multipart,
                 const HttpOptions& options)
{
    HttpResponse response;
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != u"http" && u.scheme() != u"https")) {
        response.error = QStringLiteral("Invalid address: %1").arg(url);
        // run() owns the multipart from the moment it is called, so each early return must free
        // it.
        delete multipart;
        return response;
    }
    if (!QCoreApplication::instance()) {
        response.error = QStringLiteral("No application object for network access");
        delete multipart;
        return response;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    // Redirects are followed unless they would move from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& h : options.headers) request.setRawHeader(h.first, h.second);

    QNetworkReply* reply = nullptr;
    if (method == Method::Get) {
        reply = manager.get(request);
    } else if (multipart) {
        reply = manager.post(request, multipart);
        // Parenting the multipart to the reply lets the final delete of the reply free it as well.
        multipart->setParent(reply);
    } else {
        reply = manager.post(request, *body);
    }

    QEventLoop loop;
    QTimer inactivity;
    inactivity.setSingleShot(true);
    bool timedOut = false;
    bool cancelled = false;
    // Restarting the single-shot timer on every transfer event means it fires only after a full
    // quiet period; a timeout of 0 never starts it.
    auto activity = [&] {
        if (options.inactivityTimeoutMs > 0) inactivity.start(options.inactivityTimeoutMs);
    };
    QObject::connect(&inactivity, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop,
                     [&](qint64, qint64) { activity(); });
    // Qt throttles downloadProgress; readyRead reports every arrival, so the
    // callback sees each chunk and a cancel takes effect at once. The body
    // stays in the reply's buffer until the end.
    auto report = [&] {
        activity();
        // Once cancelled or finished, further readyRead signals must not call the callback again.
        if (!options.progress || cancelled || reply->isFinished()) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 total = length.isValid() ? length.toLongLong() : -1;
        // Because nothing is read before the end, bytesAvailable() is the running total received;
        // total is -1 when the server sent no Content-Length.
        if (!options.progress(reply->bytesAvailable(), total)) {
            cancelled = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, report);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64, qint64) { activity(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    activity();
    // A reply that has already finished has already emitted finished(), so entering the loop would
    // wait for the inactivity timer or hang.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    inactivity.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    // An aborted reply may be closed, and reading it then yields nothing useful.
    if (reply->isOpen())
        response.body = reply->readAll();
    response.cancelled = cancelled;
    // abort() also sets a network error, so the cancel and timeout flags are checked first to
    // report the real cause.
    if (cancelled) {
        response.error = QStringLiteral("The transfer was cancelled");
    } else if (timedOut) {
        response.error = QStringLiteral("The server did not answer in time");
    } else if (reply->error() != QNetworkReply::NoError) {
        response.error = reply->errorString();
    } else if (response.status < 200 || response.status > 299) {
        // For example, a 404 gives "The server answered with status 404", and so does an
        // unfollowed 3xx redirect.
        response.error = QStringLiteral("The server answered with status %1").arg(response.status);
    } else {
        response.ok = true;
    }
    delete reply;
    return response;
}

QByteArray quotedParam(const QString& s)
{
    QByteArray out = s.toUtf8();
    // Backslashes are escaped first so the backslashes added for quotes are not doubled; CR and LF
    // become spaces to keep the header on one line, so a"b becomes "a\"b".
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + out + '"';
}

}  // namespace

HttpResponse httpGet(const QString& url, const HttpOptions& options)
{
    return run(Method::Get, url, nullptr, QByteArray(), nullptr, options);
}

HttpResponse httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const HttpOptions& options)
{
    return run(Method::Post, url, &body, contentType, nullptr, options);
}

HttpResponse httpPostMultipart(const QString& url, const QList<MultipartField>& fields,
                               const HttpOptions& options)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField& f : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=" + quotedParam(f.name);
        if (!f.fileName.isEmpty()) {
            disposition += "; filename=" + quotedParam(f.fileName);
            // Only file parts get a Content-Type, falling back to a generic binary type when none
            // is given.
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           f.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                   : f.contentType);
        }
        part.setRawHeader("Content-Disposition", disposition);
        part.setBody(f.value);
        multipart->append(part);
    }
    return run(Method::Post, url, nullptr, QByteArray(), multipart, options);
}

QByteArray formEncode(const QString& s)
{
    return QUrl::toPercentEncoding(s);
}

}  // namespace ledgrove::platform
