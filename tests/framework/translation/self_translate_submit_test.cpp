/*
 * Tests TfmSelfTranslate::SendLanguageFile against a local HTTP server. A successful send must be
 * one multipart POST to "lib/translate.php" under the home URL, carrying type, version and
 * language fields and then the file's raw bytes, in that order. The server's answer is then shown
 * as an information message with a fixed prefix. Errors, an unreachable server or a missing file
 * each show the fixed send-failed text. The fixture writes a small language file into a temporary
 * folder and records UI messages.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/translation/self_translate.h"
#include "framework/translation/self_translate_texts.h"
#include "platform/local_http_server.h"
#include "platform/ui_services.h"

namespace ledgrove::test {
namespace {

class SendLanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Resetting the module texts keeps the expected messages at their English defaults,
        // whatever an earlier test translated.
        resetSelfTranslateTexts();
        file = dir.filePath(QStringLiteral("de-at.lng"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These exact bytes, mark and CR LF included, must come back unchanged as the file part's
        // value.
        f.write(content);
    }
    bool send(const QString& urlHome, const QString& fileName)
    {
        return TfmSelfTranslate::SendLanguageFile(QStringLiteral("de-at"), fileName,
                                                  QStringLiteral("Ledgrove"),
                                                  QStringLiteral("3.0.0.2-beta"), urlHome);
    }

    const QByteArray content = "\xEF\xBB\xBF[TfmMain]\r\n10003=Durchsuchen\r\n";
    QTemporaryDir dir;
    QString file;
    // Messages land in ui->messages with their text and style, so the tests read what would have
    // been shown.
    platform::ScopedRecordingUi ui;
};

TEST_F(SendLanguageFileTest, PostsTheFieldsInOrderWithTheFileAndShowsTheAnswer)
{
    LocalHttpServer server;
    // An answer in a single-byte code page, as older servers send it.
    server.responseBody = "Danke sch\xF6n";
    // The home URL ends in "/", and the post goes to that path plus "lib/translate.php".
    ASSERT_TRUE(send(server.url(QStringLiteral("/ledgrove/")), file));

    ASSERT_EQ(server.requests.size(), 1);
    const LocalHttpServer::Request& r = server.requests[0];
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.target, QByteArray("/ledgrove/lib/translate.php"));
    const QByteArray type = r.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // The boundary follows the first "=" of the header; surrounding quotes are removed when
    // present.
    QByteArray boundary = type.mid(type.indexOf('=') + 1);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);

    // Split the body at the boundary: four parts, then the closing one.
    QList<QByteArray> sections;
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = r.body.indexOf(delimiter);
    // The body must open with the first delimiter, with no preamble before it.
    ASSERT_EQ(from, 0);
    while (true) {
        const qsizetype start = from + delimiter.size();
        const qsizetype next = r.body.indexOf(delimiter, start);
        if (next < 0) break;
        // A part lies between the CR LF after one delimiter and the CR LF before the next. For
        // example, with a 10-byte delimiter at 0 and the next at 50, the part starts at 12 and is
        // 36 bytes long.
        sections.append(r.body.mid(start + 2, next - start - 4));  // CR LF on both sides
        from = next;
    }
    // After the last part only the closing "--" and a CR LF may remain.
    EXPECT_EQ(r.body.mid(from), delimiter + "--\r\n");
    ASSERT_EQ(sections.size(), 4);
    struct Part {
        const char* disposition;
        const char* contentType;
        QByteArray value;
    } expected[] = {
        {"form-data; name=\"type\"", nullptr, "Ledgrove"},
        {"form-data; name=\"version\"", nullptr, "3.0.0.2-beta"},
        {"form-data; name=\"language\"", nullptr, "de-at"},
        {"form-data; name=\"file\"; filename=\"de-at.lng\"", "application/octet-stream", content},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QByteArray& section = sections[i];
        // A part's headers end at the first blank line, and everything after that is its value.
        const qsizetype headEnd = section.indexOf("\r\n\r\n");
        ASSERT_GE(headEnd, 0);
        const QByteArray head = section.left(headEnd);
        EXPECT_TRUE(head.contains("Content-Disposition: " + QByteArray(expected[i].disposition)))
            << head.constData();
        if (expected[i].contentType) {
            EXPECT_TRUE(head.contains("Content-Type: " + QByteArray(expected[i].contentType)));
        }
        EXPECT_EQ(section.mid(headEnd + 4), expected[i].value);
    }

    ASSERT_EQ(ui->messages.size(), 1u);
    // The answer is decoded from a single-byte code page, not UTF-8, and shown after the prefix
    // and a CR LF.
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Received response:\r\nDanke schön"));
    EXPECT_EQ(ui->messages[0].style, platform::MbInformationOk);
}

TEST_F(SendLanguageFileTest, FailuresShowTheFixedMessage)
{
    LocalHttpServer server;
    server.status = 500;
    server.reason = "Internal Server Error";
    // requests is the server's request count expected after each case.
    struct Case {
        const char* name;
        QString url;
        QString file;
        int requests;
    } cases[] = {
        {"error status", server.url(QStringLiteral("/")), file, 1},
        {"nothing listens", QStringLiteral("http://127.0.0.1:1/"), file, 1},
        {"file missing", server.url(QStringLiteral("/")), dir.filePath(QStringLiteral("no.lng")),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the messages gives each case its own single failure message to check.
        ui->messages.clear();
        EXPECT_FALSE(send(c.url, c.file));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, selfTranslateTexts().SendFailedText);
        EXPECT_EQ(ui->messages[0].style, platform::MbInformationOk);
        // server.requests is never cleared, so the one request from the error-status case must
        // remain the only one. The other cases must add nothing to this server.
        EXPECT_EQ(server.requests.size(), c.requests) << "a missing file sends nothing";
    }
}

}  // namespace
}  // namespace ledgrove::test
