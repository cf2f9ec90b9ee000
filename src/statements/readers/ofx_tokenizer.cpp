#include "statements/readers/ofx_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace ledgrove {

using ofx_scan::upperAscii;

namespace {

constexpr QStringView kCdataOpen = u"<![CDATA[";

// The index after the ">" of the root's start tag `open` ("<OFX" or "<OFC")
// in the line, blanks allowed before the ">" as in any other tag; -1 when
// the line holds none. `cut` tells a line that ends inside such a tag.
qsizetype rootTagEnd(QStringView line, QLatin1String open, bool& cut)
{
    for (qsizetype p = line.indexOf(open); p >= 0; p = line.indexOf(open, p + 1)) {
        qsizetype q = p + open.size();
        while (q < line.size() && ofx_scan::isBlank(line[q])) ++q;
        if (q == line.size()) {
            cut = true;
            return -1;
        }
        if (line[q] == u'>') return q + 1;
    }
    return -1;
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

void OfxTokenizer::Units::grow(std::size_t more)
{
    const std::size_t capacity = std::max(size_ + more, std::max<std::size_t>(capacity_ * 2, 4096));
    auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_ * sizeof(char16_t));
    data_ = std::move(grown);
    capacity_ = capacity;
}

void OfxTokenizer::Units::eraseFront(std::size_t n)
{
    std::memmove(data_.get(), data_.get() + n, (size_ - n) * sizeof(char16_t));
    size_ -= n;
}

void OfxTokenizer::append(QStringView line)
{
    const QStringView trimmed = platform::trimView(line);
    if (trimmed.isEmpty()) return;
    // Cut consumed text off the front now and then; the cost stays linear
    // because at least half of the buffer goes each time. A tag still
    // waiting for its value stays.
    const qsizetype cut = hasTag_ ? std::min(start_, tagBegin_) : start_;
    if (cut > 4096 && cut * 2 >= qsizetype(buffer_.size())) {
        buffer_.eraseFront(std::size_t(cut));
        lt_.shift(cut);
        gt_.shift(cut);
        cdataEnd_.shift(cut);
        start_ -= cut;
        if (hasTag_) {
            tagBegin_ -= cut;
            tagEnd_ -= cut;
        }
    }
    buffer_.append(trimmed.utf16(), std::size_t(trimmed.size()));
}

bool OfxTokenizer::findStart()
{
    while (!inputEnded()) {
        const QStringView line = takeLine();
        if (rootCut_) {
            // The last line ended inside the root's start tag: its ">" may
            // follow on the next line that holds anything.
            const QStringView rest = platform::trimView(line);
            if (rest.isEmpty()) continue;
            rootCut_ = false;
            if (rest.front() == u'>') {
                started_ = true;
                append(rest.mid(1));
                return true;
            }
        }
        bool cutOfx = false;
        bool cutOfc = false;
        qsizetype end = rootTagEnd(line, QLatin1String("<OFX"), cutOfx);
        ofcRoot_ = false;
        if (end < 0) {
            end = rootTagEnd(line, QLatin1String("<OFC"), cutOfc);
            ofcRoot_ = end >= 0;
        }
        if (end >= 0) {
            started_ = true;
            append(line.mid(end));
            return true;
        }
        rootCut_ = cutOfx || cutOfc;
        ofcRoot_ = !cutOfx && cutOfc;
    }
    return false;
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

}  // namespace ledgrove
