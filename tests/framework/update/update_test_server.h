#pragma once

// An HTTP/1.1 server on 127.0.0.1 for the updater's tests: one answer per
// path, each able to cut its body short or stall half-way, so damaged and
// stopped downloads can be made on purpose.

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace ledgrove::test {

class UpdateServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        qint64 announcedLength = -1;  // >= 0: claim this Content-Length
        bool stall = false;           // send what there is, then keep the line open
    };

    QHash<QByteArray, Answer> answers;  // by path, without the query
    QList<QByteArray> targets;          // request targets, in order

    UpdateServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    QString url(const QString& pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery);
    }

private:
    void onRead(QTcpSocket* s)
    {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray target = buf.left(buf.indexOf('\r')).split(' ').value(1);
        buffers_.remove(s);
        targets.append(target);
        const qsizetype q = target.indexOf('?');
        const QByteArray path = q < 0 ? target : target.left(q);
        const Answer a = answers.value(path, Answer{404, "not here"});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Length: " +
               QByteArray::number(a.announcedLength >= 0 ? a.announcedLength : a.body.size()) +
               "\r\n";
        out += "Connection: close\r\n\r\n";
        out += a.body;
        s->write(out);
        if (!a.stall) s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace ledgrove::test
