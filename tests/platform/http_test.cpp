#include "platform/http.h"

#include <gtest/gtest.h>

#include "platform/local_http_server.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

using test::LocalHttpServer;

TEST(Http, GetReturnsBodyAndStatus)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.responseBody = "version=3.0.0.3\r\n";
    // The query string, with its dots and hyphen, must reach the server byte for byte as the
    // request target, as the last check compares.
    const HttpResponse r = httpGet(server.url(QStringLiteral("/x.inf?version=3.0.0.2-beta")));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("version=3.0.0.3\r\n"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, QByteArray("GET"));
    EXPECT_EQ(server.requests[0].target, QByteArray("/x.inf?version=3.0.0.2-beta"));
}

TEST(Http, ErrorStatusIsNotOk)
{
    LocalHttpServer server;
    // A 404 still returns its status and body, but ok must be false with an error text set.
    // cancelled stays false because nothing stopped the transfer.
    server.status = 404;
    server.reason = "Not Found";
    server.responseBody = "missing";
    const HttpResponse r = httpGet(server.url());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.cancelled);
}

TEST(Http, PostSendsBodyAndHeaders)
{
    LocalHttpServer server;
    HttpOptions o;
    o.headers.append(qMakePair(QByteArray("Accept-Charset"), QByteArray("UTF-8")));
    // The body is passed already form-encoded and must arrive unchanged. The given content type
    // must become the Content-Type header, and the extra header from HttpOptions must be sent
    // alongside it.
    const HttpResponse r = httpPost(server.url(QStringLiteral("/post")), "a=1&b=%C3%A4&",
                                    "application/x-www-form-urlencoded; charset=UTF-8", o);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(server.requests.size(), 1);
    const auto& req = server.requests[0];
    EXPECT_EQ(req.method, QByteArray("POST"));
    EXPECT_EQ(req.body, QByteArray("a=1&b=%C3%A4&"));
    EXPECT_EQ(req.header("Content-Type"),
              QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    EXPECT_EQ(req.header("Accept-Charset"), QByteArray("UTF-8"));
}

TEST(Http, MultipartCarriesFieldsAndFile)
{
    LocalHttpServer server;
    // Each field is a name, its content, and an optional file name and content type: the first is
    // a plain field, the second a file part. The client picks the boundary, so only its prefix in
    // Content-Type and the part texts in the body are checked.
    const QList<MultipartField> fields = {
        {QStringLiteral("type"), "Ledgrove", {}, {}},
        {QStringLiteral("file"), "[x]\r\n1=Hallo\r\n", QStringLiteral("de.lng"),
         QStringLiteral("text/plain")},
    };
    const HttpResponse r =
        httpPostMultipart(server.url(QStringLiteral("/lib/translate.php")), fields);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(server.requests.size(), 1);
    const auto& req = server.requests[0];
    EXPECT_TRUE(req.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(req.body.contains("Content-Disposition: form-data; name=\"type\""));
    EXPECT_TRUE(req.body.contains("Ledgrove"));
    EXPECT_TRUE(req.body.contains("name=\"file\"; filename=\"de.lng\""));
    EXPECT_TRUE(req.body.contains("[x]\r\n1=Hallo\r\n"));
    EXPECT_TRUE(req.body.contains("text/plain"));
}

TEST(Http, InactivityTimeout)
{
    LocalHttpServer server;
    // The server reads the request but never writes, so the call can only end through the 200 ms
    // inactivity timeout. status stays 0 because no status line ever arrives.
    server.answer = false;
    HttpOptions o;
    o.inactivityTimeoutMs = 200;
    const HttpResponse r = httpGet(server.url(), o);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(Http, ProgressCanCancel)
{
    LocalHttpServer server;
    server.responseBody = QByteArray(4096, 'z');
    // Content-Length claims 1 MiB, but only 4096 bytes are sent and the socket stays open, so the
    // transfer never finishes on its own.
    server.announcedLength = 1 << 20;  // the transfer stays open
    HttpOptions o;
    o.inactivityTimeoutMs = 5000;
    int calls = 0;
    // Returns true only while received is 0, so the first report of any received data asks to
    // stop. The response must then be not ok and cancelled.
    o.progress = [&](qint64 received, qint64 total) {
        ++calls;
        EXPECT_EQ(total, 1 << 20);
        return received < 1;
    };
    const HttpResponse r = httpGet(server.url(), o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GE(calls, 1);
}

TEST(Http, BadAddressesFailWithoutNetwork)
{
    // Neither a malformed string nor an ftp URL may succeed, and port 1 refuses the connection, so
    // none of these gets an HTTP status.
    EXPECT_FALSE(httpGet(QStringLiteral("not a url")).ok);
    EXPECT_FALSE(httpGet(QStringLiteral("ftp://127.0.0.1/x")).ok);
    // Nothing listens on port 1.
    const HttpResponse r = httpGet(QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
}

TEST(Http, FormEncode)
{
    // Space must become %20, not '+', and '&' and '=' are escaped. Non-ASCII text is encoded as
    // its UTF-8 bytes (ä is C3 A4, € is E2 82 AC), while letters, digits and -._~ pass through.
    EXPECT_EQ(formEncode(QStringLiteral("a b&c=d")), QByteArray("a%20b%26c%3Dd"));
    EXPECT_EQ(formEncode(QStringLiteral("ä€")), QByteArray("%C3%A4%E2%82%AC"));
    EXPECT_EQ(formEncode(QStringLiteral("Az09-._~")), QByteArray("Az09-._~"));
    EXPECT_EQ(formEncode(QStringLiteral("\r\n")), QByteArray("%0D%0A"));
}

}  // namespace
}  // namespace ledgrove::platform
