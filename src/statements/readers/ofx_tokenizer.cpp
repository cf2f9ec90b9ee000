#include "statements/readers/ofx_tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ledgrove {

namespace {

constexpr QStringView kCdataOpen = u"<![CDATA[";

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Four code units at a time in one 64-bit word; lane k is data[i + k] on a
// little-endian machine, elsewhere the plain loops do all the work.
constexpr bool kWordLanes = std::endian::native == std::endian::little;
constexpr std::uint64_t kLanes = 0x0001000100010001u;
constexpr std::uint64_t kLaneTops = 0x8000800080008000u;

std::uint64_t loadWord(const char16_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The top bit of each lane that holds c; only the lowest flag is exact.
std::uint64_t lanesHolding(std::uint64_t w, char16_t c)
{
    const std::uint64_t x = w ^ (kLanes * c);
    return (x - kLanes) & ~x & kLaneTops;
}

// Index of the first c in data[from, to), or `to`.
qsizetype findUnit(const char16_t* data, qsizetype from, qsizetype to, char16_t c)
{
    qsizetype i = from;
    if constexpr (kWordLanes) {
        for (; i + 4 <= to; i += 4)
            if (const std::uint64_t m = lanesHolding(loadWord(data + i), c))
                return i + std::countr_zero(m) / 16;
    }
    while (i < to && data[i] != c) ++i;
    return i;
}

char16_t upperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Index of the first '>' in data[from, to), or `to`, upper-casing a-z
// before it on the way.
qsizetype upperToGreater(char16_t* data, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    if constexpr (kWordLanes) {
        for (; i + 4 <= to; i += 4) {
            std::uint64_t w = loadWord(data + i);
            if ((w & (kLanes * 0xFF80u)) != 0) break;
            // All four are ASCII: flag a..z and subtract 0x20 from those,
            // in the lanes before a '>' only.
            const std::uint64_t fromA = (w + kLanes * (0x8000u - u'a')) & kLaneTops;
            const std::uint64_t pastZ = (w + kLanes * (0x8000u - u'z' - 1)) & kLaneTops;
            std::uint64_t lower = fromA & ~pastZ;
            const std::uint64_t gt = lanesHolding(w, u'>');
            const int lane = gt ? std::countr_zero(gt) / 16 : 4;
            if (lane < 4) lower &= lane ? ~std::uint64_t(0) >> (64 - 16 * lane) : 0;
            w -= lower >> 10;
            std::memcpy(data + i, &w, sizeof w);
            if (lane < 4) return i + lane;
        }
    }
    for (; i < to && data[i] != u'>'; ++i) data[i] = upperAscii(data[i]);
    return i;
}

}  // namespace

qsizetype OfxTokenizer::Finder::find(QStringView buffer, qsizetype from)
{
    qsizetype begin = from;
    if (from >= lo_ && from <= hi_) {
        if (at_ >= 0) return at_;
        begin = hi_;
    } else {
        lo_ = from;
    }
    qsizetype idx = -1;
    if (needle_.size() == 1) {
        // Tags and values are short: look at the next few characters here
        // before calling the general search.
        const char16_t c = needle_.front().unicode();
        const char16_t* data = buffer.utf16();
        const qsizetype size = buffer.size();
        const qsizetype near = std::min(size, begin + 32);
        qsizetype i = begin;
        while (i < near && data[i] != c) ++i;
        if (i < near)
            idx = i;
        else if (near < size)
            idx = buffer.indexOf(needle_.front(), near);
    } else {
        idx = buffer.indexOf(needle_, begin);
    }
    if (idx >= 0) {
        hi_ = idx;
        at_ = idx;
    } else {
        // A longer needle may still start in the last few characters once
        // more text arrives.
        hi_ = std::max(begin, buffer.size() - needle_.size() + 1);
        at_ = -1;
    }
    return at_;
}

void OfxTokenizer::Finder::shift(qsizetype removed)
{
    lo_ -= removed;
    hi_ -= removed;
    if (at_ >= 0) at_ -= removed;
    if (hi_ < 0) {
        lo_ = 0;
        hi_ = 0;
        at_ = -1;
    } else if (lo_ < 0) {
        lo_ = 0;
    }
}

OfxTokenizer::OfxTokenizer(platform::LineSource& lines) : lines_(lines)
{
    hasNext_ = lines_.nextView(next_);
}

QStringView OfxTokenizer::takeLine()
{
    const QStringView line = next_;
    hasNext_ = lines_.nextView(next_);
    return line;
}

void OfxTokenizer::clearToken()
{
    hasTag_ = false;
    hasValue_ = false;
    tagBegin_ = tagEnd_ = 0;
    valueBegin_ = valueEnd_ = 0;
    valueHasCdata_ = false;
}

void OfxTokenizer::append(QStringView line)
{
    // Trimmed here rather than by the shared helper: this runs once a line.
    const char16_t* b = line.utf16();
    const char16_t* e = b + line.size();
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    if (b == e) return;
    // Cut consumed text off the front now and then; the cost stays linear
    // because at least half of the buffer goes each time. A tag still
    // waiting for its value stays.
    const qsizetype cut = hasTag_ ? std::min(start_, tagBegin_) : start_;
    if (cut > 4096 && cut * 2 >= qsizetype(buffer_.size())) {
        buffer_.erase(0, std::size_t(cut));
        lt_.shift(cut);
        gt_.shift(cut);
        cdataEnd_.shift(cut);
        start_ -= cut;
        if (hasTag_) {
            tagBegin_ -= cut;
            tagEnd_ -= cut;
        }
    }
    buffer_.append(b, std::size_t(e - b));
}

bool OfxTokenizer::findStart()
{
    while (!inputEnded()) {
        const QStringView line = takeLine();
        qsizetype p = line.indexOf(QLatin1String("<OFX>"));
        if (p < 0) p = line.indexOf(QLatin1String("<OFC>"));
        if (p >= 0) {
            started_ = true;
            append(line.mid(p + 5));
            return true;
        }
    }
    return false;
}

inline void OfxTokenizer::readLines()
{
    if (!started_ && !findStart()) return;
    // One more line for an item it cut; the line after the starting line
    // is read at once.
    wantMore_ = false;
    if (!inputEnded()) append(takeLine());
}

inline bool OfxTokenizer::takeTag()
{
    const qsizetype size = qsizetype(buffer_.size());
    if (start_ < size && buffer_[std::size_t(start_)] == u'<') {
        // The usual case: the window starts with a short tag. (The finders'
        // memory of where they looked stays true, so they may be skipped.)
        // What is upper-cased before a '>' is found belongs to the tag
        // whichever way it is found.
        const qsizetype near = std::min(size, start_ + 64);
        const qsizetype gt = upperToGreater(buffer_.data(), start_ + 1, near);
        if (gt < near) {
            tagTaken(start_, gt + 1);
            return false;
        }
    }
    return seekTag();
}

bool OfxTokenizer::seekTag()
{
    const qsizetype size = qsizetype(buffer_.size());
    qsizetype lt = lt_.find(window(), start_);
    if (lt < 0) {
        if (!inputEnded()) {
            wantMore_ = true;
            return false;
        }
        lt = size;
    }
    qsizetype gt = gt_.find(window(), start_);
    if (gt < 0) {
        if (!inputEnded()) {
            wantMore_ = true;
            return false;
        }
        gt = size;
    }
    if (gt > lt)
        tagFound(lt, std::min(gt + 1, size));
    else
        start_ = std::min(gt + 1, size);
    return false;
}

void OfxTokenizer::tagFound(qsizetype begin, qsizetype end)
{
    // Tags are compared in upper case; only a-z change, so lengths stay.
    char16_t* c = buffer_.data();
    for (qsizetype i = begin; i < end; ++i) c[i] = upperAscii(c[i]);
    tagTaken(begin, end);
}

void OfxTokenizer::tagTaken(qsizetype begin, qsizetype end)
{
    tagBegin_ = begin;
    tagEnd_ = end;
    hasTag_ = true;
    start_ = end;
    valueScanned_ = 0;
}

void OfxTokenizer::setValue(QStringView text, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(text.at(from))) ++from;
    while (to > from && isBlank(text.at(to - 1))) --to;
    valueBegin_ = from;
    valueEnd_ = to;
    hasValue_ = true;
    valueScanned_ = 0;
}

inline bool OfxTokenizer::takeValue()
{
    const qsizetype size = qsizetype(buffer_.size());
    if (start_ >= size) {
        wantMore_ = true;
        return false;
    }
    // The usual case: the value ends at a plain tag. A value cut by a line
    // end is searched on from where the last look stopped. (As with tags,
    // the finders' memory stays true when skipped.)
    const char16_t* data = buffer_.data();
    const qsizetype lt = findUnit(data, start_ + valueScanned_, size, u'<');
    if (lt + 1 < size && data[lt + 1] != u'!') {
        setValue(window(), start_, lt);
        valueHasCdata_ = false;
        start_ = lt;
        return true;
    }
    if (lt == size && !inputEnded()) {
        valueScanned_ = size - start_;
        wantMore_ = true;
        return false;
    }
    return seekValue();
}

bool OfxTokenizer::seekValue()
{
    const QStringView all = window();
    const qsizetype size = all.size();
    bool cdata = false;
    qsizetype pos = start_;
    for (;;) {
        const qsizetype lt = lt_.find(all, pos);
        if (lt < 0) {
            if (!inputEnded()) {
                wantMore_ = true;
                return false;
            }
            if (!cdata) {
                setValue(all, pos, size);
                valueHasCdata_ = false;
                start_ = size;
                return true;
            }
            cdata_.append(all.mid(pos));
            pos = size;
            break;
        }
        const QStringView rest = all.mid(lt);
        if (rest.size() < kCdataOpen.size() && !inputEnded() && kCdataOpen.startsWith(rest)) {
            // Could be the start of a CDATA section cut by a line end.
            wantMore_ = true;
            return false;
        }
        // Most tags are plain: their second character tells at once.
        const bool opensCdata =
            rest.size() >= 2 && rest[1] == QLatin1Char('!') && rest.startsWith(kCdataOpen);
        if (!opensCdata) {
            if (!cdata) {
                setValue(all, pos, lt);
                valueHasCdata_ = false;
                start_ = lt;
                return true;
            }
            cdata_.append(all.mid(pos, lt - pos));
            pos = lt;
            break;
        }
        // Banks send names and memos as CDATA sections; their text is the value.
        if (!cdata) {
            // Keeps its capacity from one section to the next.
            cdata_.truncate(0);
            cdata = true;
        }
        const qsizetype body = lt + kCdataOpen.size();
        const qsizetype end = cdataEnd_.find(all, body);
        cdata_.append(all.mid(pos, lt - pos));
        if (end < 0) {
            if (!inputEnded()) {
                wantMore_ = true;
                return false;
            }
            cdata_.append(all.mid(body));
            pos = size;
            break;
        }
        cdata_.append(all.mid(body, end - body));
        pos = end + 3;
    }
    setValue(cdata_, 0, cdata_.size());
    valueHasCdata_ = true;
    start_ = pos;
    return true;
}

bool OfxTokenizer::advance()
{
    if (!started_ || wantMore_) readLines();
    if (!hasTag_) return takeTag();
    return takeValue();
}

}  // namespace ledgrove
