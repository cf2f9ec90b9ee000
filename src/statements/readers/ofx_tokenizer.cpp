#include "statements/readers/ofx_tokenizer.h"

#include <QStringView>
#include <algorithm>

#include "platform/text.h"

namespace ledgrove {

namespace {

const QString kCdataOpen = QStringLiteral("<![CDATA[");

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Tags are compared in upper case; only a-z change, so lengths stay.
void upperAsciiInPlace(QString& s)
{
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') c = QChar(static_cast<char16_t>(u - (u'a' - u'A')));
    }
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
    const qsizetype idx =
        needle_.size() == 1 ? buffer.indexOf(needle_.at(0), begin) : buffer.indexOf(needle_, begin);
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
    tag_ = QString();
    value_ = QString();
    valueHasCdata_ = false;
}

void OfxTokenizer::append(const QString& text)
{
    if (text.isEmpty()) return;
    // Cut consumed text off the front now and then; the cost stays linear
    // because at least half of the buffer goes each time.
    if (start_ > 4096 && start_ * 2 >= buffer_.size()) {
        buffer_.remove(0, start_);
        lt_.shift(start_);
        gt_.shift(start_);
        cdataEnd_.shift(start_);
        start_ = 0;
    }
    buffer_.append(text);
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
                append(platform::trim(line.mid(p + 5)));
                // The line after the starting line is read at once.
                wantMore_ = true;
                break;
            }
        }
    }
    if (started_ && wantMore_) {
        wantMore_ = false;
        if (next_ < lines_.size()) append(platform::trim(lines_.at(next_++)));
    }
}

QString OfxTokenizer::trimmedSlice(qsizetype from, qsizetype to) const
{
    while (from < to && isBlank(buffer_.at(from))) ++from;
    while (to > from && isBlank(buffer_.at(to - 1))) --to;
    return QString(buffer_.constData() + from, to - from);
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
        tag_ = QString(buffer_.constData() + lt, std::min(gt + 1, size) - lt);
        upperAsciiInPlace(tag_);
        hasTag_ = true;
    }
    start_ = std::min(gt + 1, size);
    return false;
}

bool OfxTokenizer::takeValue()
{
    const qsizetype size = buffer_.size();
    if (start_ >= size) {
        wantMore_ = true;
        return false;
    }
    QString raw;
    bool cdata = false;
    qsizetype pos = start_;
    for (;;) {
        const qsizetype lt = lt_.find(buffer_, pos);
        if (lt < 0) {
            if (!inputEnded()) {
                wantMore_ = true;
                return false;
            }
            raw.append(QStringView(buffer_).mid(pos));
            pos = size;
            break;
        }
        const QStringView rest = QStringView(buffer_).mid(lt);
        if (rest.size() < kCdataOpen.size() && !inputEnded() &&
            QStringView(kCdataOpen).startsWith(rest)) {
            // Could be the start of a CDATA section cut by a line end.
            wantMore_ = true;
            return false;
        }
        if (!rest.startsWith(kCdataOpen)) {
            if (!cdata) {
                value_ = trimmedSlice(pos, lt);
                start_ = lt;
                hasValue_ = true;
                valueHasCdata_ = false;
                return true;
            }
            raw.append(QStringView(buffer_).mid(pos, lt - pos));
            pos = lt;
            break;
        }
        // Banks send names and memos as CDATA sections; their text is the value.
        const qsizetype body = lt + kCdataOpen.size();
        const qsizetype end = cdataEnd_.find(buffer_, body);
        raw.append(QStringView(buffer_).mid(pos, lt - pos));
        cdata = true;
        if (end < 0) {
            if (!inputEnded()) {
                wantMore_ = true;
                return false;
            }
            raw.append(QStringView(buffer_).mid(body));
            pos = size;
            break;
        }
        raw.append(QStringView(buffer_).mid(body, end - body));
        pos = end + 3;
    }
    value_ = platform::trim(raw);
    valueHasCdata_ = cdata;
    start_ = pos;
    hasValue_ = true;
    return true;
}

bool OfxTokenizer::advance()
{
    readLines();
    if (!hasTag_) return takeTag();
    return takeValue();
}

}  // namespace ledgrove
