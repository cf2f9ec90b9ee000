#include "statements/readers/ofx_tokenizer.h"

#include <algorithm>

#include "platform/text.h"

namespace ledgrove {

namespace {

constexpr QStringView kCdataOpen = u"<![CDATA[";

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

}  // namespace

qsizetype OfxTokenizer::Finder::find(const QString& buffer, qsizetype from)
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
        const char16_t* data = reinterpret_cast<const char16_t*>(buffer.constData());
        const qsizetype size = buffer.size();
        const qsizetype near = std::min(size, begin + 32);
        qsizetype i = begin;
        while (i < near && data[i] != c) ++i;
        if (i < near)
            idx = i;
        else if (near < size)
            idx = buffer.indexOf(needle_.front(), near);
    } else {
        idx = QStringView(buffer).indexOf(needle_, begin);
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

OfxTokenizer::OfxTokenizer(const QStringList& lines) : lines_(lines) {}

bool OfxTokenizer::hasInput() const
{
    return !inputEnded() || start_ < buffer_.size();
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
    const QStringView text = platform::trimView(line);
    if (text.isEmpty()) return;
    // Cut consumed text off the front now and then; the cost stays linear
    // because at least half of the buffer goes each time. A tag still
    // waiting for its value stays.
    const qsizetype cut = hasTag_ ? std::min(start_, tagBegin_) : start_;
    if (cut > 4096 && cut * 2 >= buffer_.size()) {
        buffer_.remove(0, cut);
        lt_.shift(cut);
        gt_.shift(cut);
        cdataEnd_.shift(cut);
        start_ -= cut;
        if (hasTag_) {
            tagBegin_ -= cut;
            tagEnd_ -= cut;
        }
    }
    buffer_.append(text.data(), text.size());
}

void OfxTokenizer::readLines()
{
    if (!started_) {
        while (next_ < lines_.size()) {
            const QString& line = lines_.at(next_++);
            qsizetype p = line.indexOf(QLatin1String("<OFX>"));
            if (p < 0) p = line.indexOf(QLatin1String("<OFC>"));
            if (p >= 0) {
                started_ = true;
                append(QStringView(line).mid(p + 5));
                // The line after the starting line is read at once.
                wantMore_ = true;
                break;
            }
        }
    }
    if (started_ && wantMore_) {
        wantMore_ = false;
        if (next_ < lines_.size()) append(lines_.at(next_++));
    }
}

bool OfxTokenizer::takeTag()
{
    const qsizetype size = buffer_.size();
    qsizetype lt = lt_.find(buffer_, start_);
    if (lt < 0) {
        if (!inputEnded()) {
            wantMore_ = true;
            return false;
        }
        lt = size;
    }
    qsizetype gt = gt_.find(buffer_, start_);
    if (gt < 0) {
        if (!inputEnded()) {
            wantMore_ = true;
            return false;
        }
        gt = size;
    }
    if (gt > lt) {
        tagBegin_ = lt;
        tagEnd_ = std::min(gt + 1, size);
        // Tags are compared in upper case; only a-z change, so lengths stay.
        QChar* c = buffer_.data();
        for (qsizetype i = tagBegin_; i < tagEnd_; ++i) {
            const char16_t u = c[i].unicode();
            if (u >= u'a' && u <= u'z') c[i] = QChar(static_cast<char16_t>(u - (u'a' - u'A')));
        }
        hasTag_ = true;
    }
    start_ = std::min(gt + 1, size);
    return false;
}

void OfxTokenizer::setValue(const QString& text, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(text.at(from))) ++from;
    while (to > from && isBlank(text.at(to - 1))) --to;
    valueBegin_ = from;
    valueEnd_ = to;
    hasValue_ = true;
}

bool OfxTokenizer::takeValue()
{
    const qsizetype size = buffer_.size();
    if (start_ >= size) {
        wantMore_ = true;
        return false;
    }
    const QStringView all(buffer_);
    bool cdata = false;
    qsizetype pos = start_;
    for (;;) {
        const qsizetype lt = lt_.find(buffer_, pos);
        if (lt < 0) {
            if (!inputEnded()) {
                wantMore_ = true;
                return false;
            }
            if (!cdata) {
                setValue(buffer_, pos, size);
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
                setValue(buffer_, pos, lt);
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
        const qsizetype end = cdataEnd_.find(buffer_, body);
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
    readLines();
    if (!hasTag_) return takeTag();
    return takeValue();
}

}  // namespace ledgrove
