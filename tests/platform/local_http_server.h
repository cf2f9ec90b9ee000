/*
 * A one-shot HTTP test server on a free localhost port. Incoming bytes are buffered per socket
 * until the header block and a body of Content-Length bytes are complete. The request is then
 * recorded and a single reply, built from the public fields, is written. Tests set status, reason,
 * body, content type, answer and announcedLength before calling the client and read requests
 * afterwards. Nothing is served unless an event loop runs.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests, driven by the event loop of
// the blocking client under test. One answer per request; the connection
// closes after it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace ledgrove::test {

// Accepted sockets are made children of the server object, so they are deleted along with it.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Name lookup ignores case and returns the first matching header, or an empty array when
        // there is none.
        QByteArray header(const QByteArray& name) const
        {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
            return {};
        }
    };

    int status = 200;
    QByteArray reason = "OK";
    QByteArray responseBody = "ok";
    QByteArray contentType = "text/plain; charset=UTF-8";
    bool answer = true;           // false: read the request, never answer
    qint64 announcedLength = -1;  // >= 0: claim this length (to keep a transfer open)
    QList<Request> requests;

    LocalHttpServer()
    {
        // Port 0 asks the system for any free port, which serverPort() then reports for url(). If
        // listen fails, isListening() returns false.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Loops because one newConnection signal can stand for several queued connections.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void onRead(QTcpSocket* s)
    {
        // A request can arrive in several pieces, so bytes collect per socket, and parsing starts
        // only once the blank line ending the headers is present.
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        // Splitting on '\n' and trimming each line also removes the '\r' of CRLF line ends. The
        // request line splits on spaces into method and target.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            r.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
            if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // Waits for the whole body: with the header end at 100 and Content-Length 13, 117 bytes
        // are needed. Without a Content-Length header the length is 0.
        if (buf.size() < end + 4 + length) return;
        r.body = buf.mid(end + 4, length);
        // Dropping the buffer means any later bytes on this socket start a new request.
        buffers_.remove(s);
        requests.append(r);
        if (!answer) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " +
               QByteArray::number(announcedLength >= 0 ? announcedLength : responseBody.size()) +
               "\r\n";
        out += "Connection: close\r\n\r\n";
        out += responseBody;
        s->write(out);
        // With an announced length the socket stays open after the short body, so the client keeps
        // waiting. Otherwise disconnecting ends the reply, as Connection: close promises.
        if (announcedLength < 0) s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace ledgrove::test
