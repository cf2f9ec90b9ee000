/*
 * Checks the web helpers: MD5 as uppercase hex, the urlencoded body built from "name=value"
 * strings, and PostForm and SendForm against a LocalHttpServer. The server records each request's
 * method, target, headers and body, and answers with whatever status, reason and body the test
 * sets, so both the success and the failure paths can be checked.
 */
#include "framework/util/utils_www.h"

#include <gtest/gtest.h>

#include "platform/local_http_server.h"
#include "support/qt_printers.h"

namespace ledgrove {
namespace {

using test::LocalHttpServer;

TEST(UtilsWww, Md5Vectors)
{
    struct Case {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // Outside ASCII every character is "?".
        {"ä", "D1457B72C3FB323A2671125AEF3EAB5D"},
        {"a€b😀", "0CDFE8DA77F76F02837A468E27971C6E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Digests are compared as 32 uppercase hex digits.
        EXPECT_EQ(MD5Hex(QString::fromUtf8(c.text)), QString::fromLatin1(c.hex));
    }
}

TEST(UtilsWww, FormBodyEncodesNamesAndValues)
{
    EXPECT_EQ(FormBody({}), QByteArray());
    EXPECT_EQ(FormBody({QStringLiteral("type=Ledgrove")}), QByteArray("type=Ledgrove&"));
    // Each entry is split at its first '='. Name and value are percent-encoded separately: a blank
    // becomes %20, & becomes %26, = becomes %3D, and ä becomes its UTF-8 escapes %C3%A4. An entry
    // without '=' gets an empty value, and every pair, the last included, ends with '&'.
    EXPECT_EQ(FormBody({QStringLiteral("a b=x&y=z"), QStringLiteral("v=1=2"),
                        QStringLiteral("lang=de ä"), QStringLiteral("novalue")}),
              QByteArray("a%20b=x%26y%3Dz&v=1%3D2&lang=de%20%C3%A4&novalue=&"));
}

TEST(UtilsWww, PostFormAgainstLocalServer)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.responseBody = QStringLiteral("Danke schön").toUtf8();
    QString response = QStringLiteral("unchanged");
    const QStringList fields = {QStringLiteral("type=Ledgrove"),
                                QStringLiteral("version=3.0.0.2-a b"),
                                QStringLiteral("note=1+1=2 & more")};
    // On success, the response body is decoded as UTF-8 into response.
    ASSERT_TRUE(PostForm(server.url(QStringLiteral("/lib/form.php")), fields, response));
    EXPECT_EQ(response, QStringLiteral("Danke schön"));
    ASSERT_EQ(server.requests.size(), 1);
    const auto& req = server.requests[0];
    EXPECT_EQ(req.method, QByteArray("POST"));
    EXPECT_EQ(req.target, QByteArray("/lib/form.php"));
    // '+' is escaped as %2B as well, since a bare '+' in this encoding would be read as a blank.
    EXPECT_EQ(req.body,
              QByteArray("type=Ledgrove&version=3.0.0.2-a%20b&note=1%2B1%3D2%20%26%20more&"));
    EXPECT_EQ(req.header("Content-Type"),
              QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    EXPECT_EQ(req.header("Accept-Charset"), QByteArray("UTF-8"));
}

TEST(UtilsWww, PostFormEmptyFieldsPostsEmptyBody)
{
    LocalHttpServer server;
    QString response;
    // With no body set, the server answers "ok"; an empty field list still sends exactly one POST,
    // with an empty body.
    ASSERT_TRUE(PostForm(server.url(), {}, response));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].body, QByteArray());
    EXPECT_EQ(response, QStringLiteral("ok"));
    // SendForm posts the same way but reports only whether it succeeded.
    EXPECT_TRUE(SendForm(server.url(), {QStringLiteral("a=1")}));
}

TEST(UtilsWww, PostFormFailuresLeaveResponse)
{
    LocalHttpServer server;
    server.status = 500;
    server.reason = "Internal Server Error";
    server.responseBody = "broken";
    QString response = QStringLiteral("before");
    // A non-success status makes PostForm return false and leave response untouched; a refused
    // connection, tested below, does the same.
    EXPECT_FALSE(PostForm(server.url(), {QStringLiteral("a=1")}, response));
    EXPECT_EQ(response, QStringLiteral("before"));
    EXPECT_FALSE(SendForm(server.url(), {}));
    // Nothing listens on port 1.
    EXPECT_FALSE(PostForm(QStringLiteral("http://127.0.0.1:1/x"), {}, response));
    EXPECT_EQ(response, QStringLiteral("before"));
}

}  // namespace
}  // namespace ledgrove
