#pragma once

// Splits the text of an OFX-family file into (tag, value) pairs, one item
// per step: a tag in one step, the text up to the next tag in the next.
// Closing tags are ordinary tags with empty values, so SGML and XML files
// read alike. Lines are appended to one buffer only when the unconsumed
// window lacks a complete item, and every search resumes where the last one
// stopped, so long single-line files and large files read in linear time.
// Tags and values are handed out as views into that buffer, so a step
// copies no text.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>

#include "platform/line_source.h"
#include "statements/readers/ofx_scan.h"

namespace ledgrove {

class OfxTokenizer {
public:
    // Lines are pulled from the source in order, one ahead of use.
    explicit OfxTokenizer(platform::LineSource& lines);

    // Whether the root tag ("<OFX>" or "<OFC>", blanks allowed before its
    // ">") was found.
    bool started() const { return started_; }
    // Whether that root tag was "<OFC>".
    bool ofcRoot() const { return ofcRoot_; }
    // A tag the text ended after, still waiting for its value (it is never
    // processed); empty when there is none.
    QStringView pendingTag() const { return hasTag_ && !hasValue_ ? tag() : QStringView(); }
    // True while lines are left or the window holds text.
    bool hasInput() const { return !inputEnded() || start_ < qsizetype(buffer_.size()); }
    // One step: reads a line when needed, then takes one item. True when a
    // tag and its value are both known (see tag(), value()).
    bool advance();
    // Forgets the current tag and value.
    void clearToken();

    // The views stay valid until the next advance() or clearToken().
    // Upper-cased, brackets included, e.g. "<STMTTRN>" or "</STMTTRN>".
    QStringView tag() const { return QStringView(buffer_.data() + tagBegin_, tagEnd_ - tagBegin_); }
    // Trimmed text between the tag and the next tag; CDATA sections give
    // their contents.
    QStringView value() const
    {
        const char16_t* text =
            valueHasCdata_ ? reinterpret_cast<const char16_t*>(cdata_.constData()) : buffer_.data();
        return QStringView(text + valueBegin_, valueEnd_ - valueBegin_);
    }
    // Whether the value came (at least partly) from a CDATA section, whose
    // text is taken literally.
    bool valueHasCdata() const { return valueHasCdata_; }

private:
    // The joined lines. Every line is appended, so the copy is done in
    // place for the short lengths lines have, not by the general routine.
    class Units {
    public:
        char16_t* data() { return data_.get(); }
        const char16_t* data() const { return data_.get(); }
        std::size_t size() const { return size_; }
        char16_t operator[](std::size_t i) const { return data_[i]; }
        void append(const char16_t* s, std::size_t n)
        {
            if (n > capacity_ - size_) grow(n);
            ofx_scan::copyUnits(data_.get() + size_, s, n);
            size_ += n;
        }
        // Drops the first n units.
        void eraseFront(std::size_t n);

    private:
        void grow(std::size_t more);
        std::unique_ptr<char16_t[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    // Finds `needle` in the buffer from an index on, remembering how far it
    // has looked so that no text is scanned twice.
    class Finder {
    public:
        explicit Finder(QStringView needle) : needle_(needle) {}
        qsizetype find(QStringView buffer, qsizetype from);
        void shift(qsizetype removed);

    private:
        QStringView needle_;
        qsizetype lo_ = 0;  // no match in [lo_, hi_)
        qsizetype hi_ = 0;
        qsizetype at_ = -1;  // match at hi_, or -1 when hi_ is the scanned end
    };

    bool inputEnded() const { return !hasNext_; }
    // The line ahead; the one after it is pulled in its place. The source
    // keeps both alive, so the view lasts until the next takeLine().
    QStringView takeLine();
    QStringView window() const { return QStringView(buffer_.data(), qsizetype(buffer_.size())); }
    void readLines();
    // Skips the lines before the one that starts the data; false when none does.
    bool findStart();
    void append(QStringView line);
    // The usual cases are settled in takeTag() and takeValue(), the rest
    // in seekTag() and seekValue().
    bool takeTag();
    bool seekTag();
    // Takes buffer_[begin, end) as the tag; the window goes on after it.
    void tagFound(qsizetype begin, qsizetype end);
    // The same for a tag already upper-cased.
    void tagTaken(qsizetype begin, qsizetype end);
    bool takeValue();
    bool seekValue();
    void setValue(QStringView text, qsizetype from, qsizetype to);

    platform::LineSource& lines_;
    QStringView next_;
    bool hasNext_ = false;
    bool started_ = false;
    bool ofcRoot_ = false;
    bool rootCut_ = false;  // the last line read ended inside the root's start tag
    bool wantMore_ = false;

    Units buffer_;
    qsizetype start_ = 0;  // the window is buffer_[start_, size)
    // While a value is sought: buffer_[start_, start_ + valueScanned_) holds no '<'.
    qsizetype valueScanned_ = 0;
    Finder lt_{u"<"};
    Finder gt_{u">"};
    Finder cdataEnd_{u"]]>"};

    bool hasTag_ = false;
    bool hasValue_ = false;
    // The tag and the value as index ranges: the tag in buffer_ (upper-cased
    // there), the value in buffer_ or, with CDATA, in cdata_.
    qsizetype tagBegin_ = 0;
    qsizetype tagEnd_ = 0;
    qsizetype valueBegin_ = 0;
    qsizetype valueEnd_ = 0;
    bool valueHasCdata_ = false;
    QString cdata_;
};

// The usual steps, inline: they run several times for every line.

inline QStringView OfxTokenizer::takeLine()
{
    const QStringView line = next_;
    hasNext_ = lines_.nextView(next_);
    return line;
}

inline void OfxTokenizer::clearToken()
{
    hasTag_ = false;
    hasValue_ = false;
    tagBegin_ = tagEnd_ = 0;
    valueBegin_ = valueEnd_ = 0;
    valueHasCdata_ = false;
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
        const qsizetype gt = ofx_scan::upperToGreater(buffer_.data(), start_ + 1, near);
        if (gt < near) {
            tagTaken(start_, gt + 1);
            return false;
        }
    }
    return seekTag();
}

inline void OfxTokenizer::tagTaken(qsizetype begin, qsizetype end)
{
    tagBegin_ = begin;
    tagEnd_ = end;
    hasTag_ = true;
    start_ = end;
    valueScanned_ = 0;
}

inline void OfxTokenizer::setValue(QStringView text, qsizetype from, qsizetype to)
{
    while (from < to && ofx_scan::isBlank(text.at(from))) ++from;
    while (to > from && ofx_scan::isBlank(text.at(to - 1))) --to;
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
    const qsizetype lt = ofx_scan::findUnit(data, start_ + valueScanned_, size, u'<');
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

inline bool OfxTokenizer::advance()
{
    if (!started_ || wantMore_) readLines();
    if (!hasTag_) return takeTag();
    return takeValue();
}

}  // namespace ledgrove
