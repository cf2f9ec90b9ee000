/*
 * Small stateless helpers: picking one of two values, joining a list through an optional per-item
 * function, and hashing text.
 */
#include "framework/util/utils_cmd.h"

namespace ledgrove {

QString IfThenStr(bool Condition, const QString& TrueText, const QString& FalseText)
{
    return Condition ? TrueText : FalseText;
}

std::int32_t IfThenInt(bool Condition, std::int32_t TrueValue, std::int32_t FalseValue)
{
    return Condition ? TrueValue : FalseValue;
}

QString JoinStrings(const QString& Separator, const QStringList& List, TPrepareFunction Prepare)
{
    QString out;
    for (qsizetype i = 0; i < List.size(); ++i) {
        // A one-item list gives that item alone.
        if (i > 0) out += Separator;
        out += Prepare ? Prepare(List[i]) : List[i];
    }
    return out;
}

QString FNV1aHash(const QString& Text)
{
    std::uint32_t h = 2166136261u;
    // Each byte is XORed in before the multiply; the product wraps modulo 2^32.
    for (const char c : Text.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return QString::number(h);
}

}  // namespace ledgrove
