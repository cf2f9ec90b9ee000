#pragma once

// One blocking HTTP helper on QNetworkAccessManager with a local event loop.
// TLS certificate checks stay on.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace ledgrove::platform {

struct HttpResponse {
    bool ok = false;         // transport fine and status 2xx
    int status = 0;          // HTTP status, 0 when none arrived
    QByteArray body;
    QString error;           // readable error text when !ok
    bool cancelled = false;
};

struct HttpOptions {
    int inactivityTimeoutMs = 0;  // 0: none
    // Called with bytes received and total (-1 when unknown); return false to cancel.
    std::function<bool(qint64 received, qint64 total)> progress;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct MultipartField {
    QString name;
    QByteArray value;
    QString fileName;     // non-empty: a file part
    QString contentType;  // for file parts
};

HttpResponse httpGet(const QString& url, const HttpOptions& options = {});
HttpResponse httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const HttpOptions& options = {});
HttpResponse httpPostMultipart(const QString& url, const QList<MultipartField>& fields,
                               const HttpOptions& options = {});

// Percent-encodes a form name or value (application/x-www-form-urlencoded).
QByteArray formEncode(const QString& s);

}  // namespace ledgrove::platform
