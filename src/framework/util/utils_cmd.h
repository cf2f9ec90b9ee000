#pragma once

// Choosing by a flag, joining through a per-item function, and the 32-bit
// FNV-1a text hash.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ledgrove {

// Per-item transform of JoinStrings: a plain function, not bound to an object.
using TPrepareFunction = QString (*)(const QString&);

QString IfThenStr(bool Condition, const QString& TrueText, const QString& FalseText);
std::int32_t IfThenInt(bool Condition, std::int32_t TrueValue, std::int32_t FalseValue);

// The items in order, each through Prepare when given, with Separator
// between neighbours only; an empty list gives the empty text.
QString JoinStrings(const QString& Separator, const QStringList& List,
                    TPrepareFunction Prepare = nullptr);

// FNV-1a over the UTF-8 bytes, as an unsigned decimal number: "" gives
// "2166136261", "abc" gives "440920331".
QString FNV1aHash(const QString& Text);

}  // namespace ledgrove
