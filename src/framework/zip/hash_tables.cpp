/*
 * A chained hash table keyed by QString, starting with 8 buckets; a key's bucket is its hash
 * masked by FieldMaxValue, which Grow sets to one less than the bucket count. Entries are created
 * through the virtual NewEntry, so THashInteger keeps int32 values and THashObject keeps
 * THashValue pointers in the same chains. FindOrAdd inserts and is where growth happens. The table
 * deletes every entry when destroyed; an object entry also deletes its value when its
 * FreeOnDestroy flag, copied from the table at creation, is set.
 */
#include "framework/zip/hash_tables.h"

namespace ledgrove {

THashObjectEntry::~THashObjectEntry()
{
    if (FreeOnDestroy) delete Value;
}

THash::THash() : Fields(8, nullptr) {}

THash::~THash()
{
    for (THashEntry* head : Fields) {
        while (head) {
            THashEntry* next = head->Next;
            delete head;
            head = next;
        }
    }
}

std::uint32_t THash::HashOf(const QString& key)
{
    std::uint32_t h = 0;
    for (const QChar c : key) h = h * 33u + c.unicode();
    // Adding h >> 5 mixes high bits into the low bits the mask keeps: key "A" gives h 65, result
    // 67, bucket 3 of 8.
    return h + (h >> 5);
}

THashEntry* THash::Find(const QString& key) const
{
    const std::uint32_t hash = HashOf(key);
    for (THashEntry* e = Fields[hash & static_cast<std::uint32_t>(FieldMaxValue)]; e; e = e->Next)
        if (e->Hash == hash && e->Key == key) return e;
    return nullptr;
}

THashEntry* THash::FindOrAdd(const QString& key)
{
    // Checked on every call, also when the key turns out to exist.
    if (FieldCount > FieldMaxValue) Grow(1);
    if (THashEntry* found = Find(key)) return found;
    THashEntry* e = NewEntry();
    ++FieldCount;
    e->Hash = HashOf(key);
    e->Key = key;
    // The new entry goes to the head of its chain.
    THashEntry*& head = Fields[e->Hash & static_cast<std::uint32_t>(FieldMaxValue)];
    e->Next = head;
    head = e;
    return e;
}

void THash::Grow(int shift)
{
    const std::int64_t oldCount = static_cast<std::int64_t>(FieldMaxValue) + 1;
    const std::int64_t newCount = oldCount << shift;
    // Growth beyond INT32_MAX buckets or beyond FMaxCapacity (-1 means no cap) is silently
    // skipped.
    if (newCount > INT32_MAX) return;
    if (FMaxCapacity != -1 && FMaxCapacity < newCount) return;
    Fields.resize(static_cast<size_t>(newCount), nullptr);
    FieldMaxValue = static_cast<std::int32_t>(newCount - 1);
    const auto mask = static_cast<std::uint32_t>(FieldMaxValue);
    // Only old buckets are walked: an entry either stays in bucket b or moves to one past the old
    // range, which the loop never reaches.
    for (std::int64_t b = 0; b < oldCount; ++b) {
        THashEntry** link = &Fields[static_cast<size_t>(b)];
        while (THashEntry* e = *link) {
            const std::uint32_t target = e->Hash & mask;
            if (target == static_cast<std::uint32_t>(b)) {
                link = &e->Next;
                continue;
            }
            *link = e->Next;
            e->Next = Fields[target];
            Fields[target] = e;
        }
    }
}

bool THash::KeyExists(const QString& sKey) const
{
    return Find(sKey) != nullptr;
}

void THash::DeleteKey(const QString& sKey)
{
    const std::uint32_t hash = HashOf(sKey);
    THashEntry** link = &Fields[hash & static_cast<std::uint32_t>(FieldMaxValue)];
    // Walking by link pointer unlinks a head entry and a middle entry alike; an absent key changes
    // nothing.
    while (THashEntry* e = *link) {
        if (e->Hash == hash && e->Key == sKey) {
            *link = e->Next;
            --FieldCount;
            delete e;
            return;
        }
        link = &e->Next;
    }
}

QStringList THash::Keys() const
{
    return Keys(QString());
}

QStringList THash::Keys(const QString& StartKey) const
{
    QStringList list;
    // Keys come in bucket then chain order, not insertion order; an empty StartKey matches every
    // key.
    for (const THashEntry* head : Fields)
        for (const THashEntry* e = head; e; e = e->Next)
            if (e->Key.startsWith(StartKey, Qt::CaseSensitive)) list.append(e->Key);
    return list;
}

std::int32_t THashInteger::GetValue(const QString& Key) const
{
    const THashEntry* e = Find(Key);
    // A missing key reads as 0, the same as a stored 0.
    return e ? static_cast<const THashIntEntry*>(e)->Value : 0;
}

void THashInteger::SetValue(const QString& Key, std::int32_t Value)
{
    static_cast<THashIntEntry*>(FindOrAdd(Key))->Value = Value;
}

THashEntry* THashInteger::NewEntry()
{
    return new THashIntEntry;
}

THashValue* THashObject::GetValue(const QString& Key) const
{
    const THashEntry* e = Find(Key);
    return e ? static_cast<const THashObjectEntry*>(e)->Value : nullptr;
}

void THashObject::SetValue(const QString& Key, THashValue* Value)
{
    auto* e = static_cast<THashObjectEntry*>(FindOrAdd(Key));
    // Storing the same pointer again keeps it alive; a different one frees the owned old value.
    if (e->Value && e->FreeOnDestroy && e->Value != Value) delete e->Value;
    e->Value = Value;
}

THashEntry* THashObject::NewEntry()
{
    auto* e = new THashObjectEntry;
    // The flag is copied, so changing the table's setting later affects only entries created
    // afterwards.
    e->FreeOnDestroy = FFreeOnDestroy;
    return e;
}

}  // namespace ledgrove
