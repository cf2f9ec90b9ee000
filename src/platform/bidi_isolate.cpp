/*
 * Wraps text in Unicode directional isolates, or leads it with a direction mark; each function
 * returns an empty text unchanged, so no empty pair or lone mark is produced.
 */
#include "platform/bidi_isolate.h"

namespace ledgrove::platform {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kLeftToRightMark = 0x200E;
constexpr char16_t kRightToLeftMark = 0x200F;

QString isolate(char16_t opening, const QString& text)
{
    if (text.isEmpty()) return text;
    QString out;
    // Two more code units: the opening isolate and the closing pop.
    out.reserve(text.size() + 2);
    out += QChar(opening);
    out += text;
    out += QChar(kPopDirectionalIsolate);
    return out;
}

}  // namespace

QString firstStrongIsolate(const QString& text)
{
    return isolate(kFirstStrongIsolate, text);
}

QString leftToRightIsolate(const QString& text)
{
    return isolate(kLeftToRightIsolate, text);
}

QString inParagraphDirection(const QString& text, Qt::LayoutDirection direction)
{
    if (text.isEmpty() || direction == Qt::LayoutDirectionAuto) return text;
    // Auto names no direction, so there is no mark to choose.
    return QChar(direction == Qt::RightToLeft ? kRightToLeftMark : kLeftToRightMark) + text;
}

}  // namespace ledgrove::platform
