#pragma once

// Lines handed out one at a time, in order, so a reader that only ever wants
// the next line need not have them all at once.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ledgrove::platform {

class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line into `line`; false (line untouched) when none is left.
    virtual bool next(QString& line) = 0;
    // The same as a view that stays valid until the second call after this
    // one, so a reader may hold a line while it looks at the next without
    // copying either. By default next() fills two slots in turn.
    virtual bool nextView(QStringView& line)
    {
        QString& slot = held_[turn_];
        if (!next(slot)) return false;
        turn_ ^= 1;
        line = slot;
        return true;
    }

private:
    QString held_[2];
    int turn_ = 0;
};

class ListLineSource final : public LineSource {
public:
    // The list must outlive the source.
    explicit ListLineSource(const QStringList& lines) : lines_(lines) {}
    bool next(QString& line) override
    {
        if (at_ >= lines_.size()) return false;
        line = lines_.at(at_++);
        return true;
    }
    // Views into the list itself: no line is copied.
    bool nextView(QStringView& line) override
    {
        if (at_ >= lines_.size()) return false;
        line = lines_.at(at_++);
        return true;
    }

private:
    const QStringList& lines_;
    qsizetype at_ = 0;
};

}  // namespace ledgrove::platform
