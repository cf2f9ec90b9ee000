#pragma once

// Chained hash tables keyed by UTF-16 text. The ZIP entry list uses two of
// them: name -> index and index -> entry.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ledgrove {

// Base of every object a THashObject can hold (and own).
class THashValue {
public:
    virtual ~THashValue() = default;
};

class THashEntry {
public:
    virtual ~THashEntry() = default;
    THashEntry* Next = nullptr;
    std::uint32_t Hash = 0;
    QString Key;
};

class THashIntEntry : public THashEntry {
public:
    std::int32_t Value = 0;
};

class THashObjectEntry : public THashEntry {
public:
    ~THashObjectEntry() override;
    bool FreeOnDestroy = false;
    THashValue* Value = nullptr;
};

class THash {
public:
    THash();
    virtual ~THash();
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;

    std::int32_t Count() const { return FieldCount; }
    // Bucket count (a power of two, at least 8).
    std::int32_t BucketCount() const { return FieldMaxValue + 1; }

    bool KeyExists(const QString& sKey) const;
    void DeleteKey(const QString& sKey);
    // Keys bucket by bucket, each chain from its head; with a start key only
    // those beginning with it (letter case counts).
    QStringList Keys() const;
    QStringList Keys(const QString& StartKey) const;

    static std::uint32_t HashOf(const QString& key);

protected:
    virtual THashEntry* NewEntry() = 0;
    THashEntry* Find(const QString& key) const;
    THashEntry* FindOrAdd(const QString& key);
    void Grow(int shift);

    std::vector<THashEntry*> Fields;
    std::int32_t FieldMaxValue = 7;
    std::int32_t FieldCount = 0;
    std::int32_t FMaxCapacity = -1;
};

class THashInteger : public THash {
public:
    std::int32_t GetValue(const QString& Key) const;  // 0 when missing
    void SetValue(const QString& Key, std::int32_t Value);

protected:
    THashEntry* NewEntry() override;
};

class THashObject : public THash {
public:
    THashValue* GetValue(const QString& Key) const;  // null when missing
    // Adds or replaces; a replaced value the entry owns is freed.
    void SetValue(const QString& Key, THashValue* Value);
    bool FreeOnDestroy() const { return FFreeOnDestroy; }
    // Counts for entries created afterwards.
    void SetFreeOnDestroy(bool value) { FFreeOnDestroy = value; }

protected:
    THashEntry* NewEntry() override;
    bool FFreeOnDestroy = true;
};

// Objects keyed by unsigned numbers through their decimal text.
class TObjectArray : public THashObject {
public:
    TObjectArray() = default;
    explicit TObjectArray(bool AFreeOnDestroy) { FFreeOnDestroy = AFreeOnDestroy; }

    using THashObject::GetValue;
    using THashObject::KeyExists;
    using THashObject::SetValue;
    THashValue* GetValue(std::uint32_t Key) const { return GetValue(keyText(Key)); }
    void SetValue(std::uint32_t Key, THashValue* Value) { SetValue(keyText(Key), Value); }
    bool KeyExists(std::uint32_t Key) const { return KeyExists(keyText(Key)); }
    void Delete(std::uint32_t Key) { DeleteKey(keyText(Key)); }

private:
    static QString keyText(std::uint32_t key) { return QString::number(key); }
};

}  // namespace ledgrove
