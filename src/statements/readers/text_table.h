#pragma once

// Small pieces the readers' hash tables share: a hash of a short text, the
// growth of a linearly probed table, and a table that hands out a text seen
// before instead of a fresh copy.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <utility>
#include <vector>

namespace ledgrove {

// A hash of a short text (tags, names), taken four characters at a time.
std::size_t hashText(QStringView s);

// Moves the used slots of a linearly probed table (slots carry `hash` and
// `used`; the size is a power of two) into a table twice the size.
template <typename Slot>
void doubleSlots(std::vector<Slot>& table)
{
    std::vector<Slot> old = std::move(table);
    table.assign(old.size() * 2, Slot{});
    const std::size_t mask = table.size() - 1;
    for (Slot& slot : old) {
        if (!slot.used) continue;
        std::size_t i = slot.hash & mask;
        while (table[i].used) i = (i + 1) & mask;
        table[i] = std::move(slot);
    }
}

// Payees, memos and categories recur across a statement: an equal text
// already seen is handed out again, shared, instead of a fresh copy per
// record. The table is bounded, and gives up when it seldom finds anything:
// after a trial of some hundred texts, or once it is full.
class SharedTexts {
public:
    SharedTexts() : slots_(kFirstSlots) {}

    QString share(QStringView v);
    // The same for a text at hand, which is itself kept when new. The
    // reference lasts until the next call.
    const QString& share(const QString& s);

private:
    struct Slot {
        QString text;
        std::size_t hash = 0;
        bool used = false;
    };
    static constexpr std::size_t kFirstSlots = 64;
    static constexpr std::size_t kMaxSlots = 8192;
    static constexpr std::size_t kTrialLookups = 512;

    // Counts a lookup that ended at slot i; true when the text was there.
    bool seen(std::size_t i);
    // Keeps a new text in slot i while there is room, and gives up on
    // texts that seldom recur.
    void keep(const QString& text, std::size_t h, std::size_t i);
    // The slot holding v, or the free one where it belongs.
    std::size_t find(std::size_t h, QStringView v) const;

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t lookups_ = 0;
    std::size_t hits_ = 0;
    bool off_ = false;
};

}  // namespace ledgrove
