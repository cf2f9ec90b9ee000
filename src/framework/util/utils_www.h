#pragma once

// Posting a form to a web address, and the MD5 digest of a text.

#include <QString>
#include <QStringList>

namespace ledgrove {

// POSTs Fields ("name=value" lines; split at the first "=") as
// application/x-www-form-urlencoded UTF-8, each name and value
// percent-encoded and every pair followed by "&". On success Response is
// the answer decoded as UTF-8 and the result is true; any failure of the
// exchange (connection, time-out, an error status) gives false and leaves
// Response unchanged.
bool PostForm(const QString& URL, const QStringList& Fields, QString& Response);
// PostForm with the response dropped.
bool SendForm(const QString& URL, const QStringList& Fields);

// The form body PostForm sends.
QByteArray FormBody(const QStringList& Fields);

// MD5 of the text as 7-bit ASCII (any other character becomes "?"), as 32
// upper-case hexadecimal digits.
QString MD5Hex(const QString& AStr);

}  // namespace ledgrove
