/*
 * Checks the string-keyed hash tables: the key hash, when the bucket array doubles, the order Keys
 * returns, case-sensitive lookup and deletion, and ownership of stored objects. THashInteger maps
 * keys to integers and gives 0 for a missing key. THashObject and TObjectArray hold THashValue
 * pointers and delete the ones they own when they are replaced, deleted or destroyed, unless
 * ownership is turned off. TObjectArray stores unsigned integers under their decimal text.
 */
#include "framework/zip/hash_tables.h"

#include <gtest/gtest.h>

namespace ledgrove {
namespace {

TEST(HashTables, HashOfKnownKeys)
{
    EXPECT_EQ(THash::HashOf(QString()), 0u);
    // "a" is 97, and 97 + 97 / 32 = 100. The low three bits pick the bucket in a table of 8, so
    // "abc" lands in bucket 3.
    EXPECT_EQ(THash::HashOf(QStringLiteral("a")), 100u);
    EXPECT_EQ(THash::HashOf(QStringLiteral("abc")), 112371u);
    EXPECT_EQ(THash::HashOf(QStringLiteral("abc")) & 7u, 3u);
}

TEST(HashTables, GrowsOnTheNinthInsertionAndOnAReplaceWhenFull)
{
    THashInteger t;
    for (int i = 0; i < 8; ++i) t.SetValue(QString::number(i), i);
    // Eight entries fit eight buckets without growing.
    EXPECT_EQ(t.BucketCount(), 8);
    EXPECT_EQ(t.Count(), 8);

    THashInteger replaced;
    for (int i = 0; i < 8; ++i) replaced.SetValue(QString::number(i), i);
    // Replacing an existing key in a full table still doubles the table to 16, while the count
    // stays at 8.
    replaced.SetValue(QStringLiteral("3"), 33);  // existing key, table full
    EXPECT_EQ(replaced.BucketCount(), 16);
    EXPECT_EQ(replaced.Count(), 8);
    EXPECT_EQ(replaced.GetValue(QStringLiteral("3")), 33);

    // The ninth insertion doubles 8 buckets to 16. The nine k-keys below bring the count to 18,
    // and passing 16 entries doubles the table again, to 32.
    t.SetValue(QStringLiteral("x"), 9);
    EXPECT_EQ(t.BucketCount(), 16);
    for (int i = 8; i < 17; ++i) t.SetValue(QStringLiteral("k%1").arg(i), i);
    EXPECT_EQ(t.BucketCount(), 32);
    // Every key is still found after two growths.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.GetValue(QString::number(i)), i);
    for (int i = 8; i < 17; ++i) EXPECT_EQ(t.GetValue(QStringLiteral("k%1").arg(i)), i);
    EXPECT_EQ(t.Keys().size(), t.Count());
}

TEST(HashTables, KeysComeBucketByBucketFromEachChainsHead)
{
    // Single letters hash to code + code / 32: a, i, q, y share bucket 4 of 8
    // (4, 12, 4, 12 of 16), b, j, r, z bucket 5 (5, 13, 5, 13).
    THashInteger t;
    for (const char* k : {"a", "i", "q", "y", "b", "j", "r", "z"})
        t.SetValue(QString::fromLatin1(k), 1);
    // Keys walks buckets from index 0 upward and each chain from its head, and each new entry goes
    // on the head, so bucket 4 lists y q i a and bucket 5 lists z r j b.
    EXPECT_EQ(t.Keys().join(QLatin1Char(' ')), QStringLiteral("y q i a z r j b"));
    // Growing moves an entry onto the head of its new bucket; those that
    // stay keep their order.
    t.SetValue(QStringLiteral("c"), 1);
    // Adding c (99 + 3 = 102) is the ninth insertion, so the table grows to 16. Rehashing walks
    // each old chain from its head: y (124) and then i (108) move to bucket 12 and end as i y, q
    // (116) and a (100) stay in bucket 4 as q a, and c lands alone in bucket 6.
    EXPECT_EQ(t.Keys().join(QLatin1Char(' ')), QStringLiteral("q a r b c i y j z"));
}

TEST(HashTables, KeysCaseDeletionAndMissingValues)
{
    THashInteger t;
    t.SetValue(QStringLiteral("A"), 1);
    t.SetValue(QStringLiteral("a"), 2);
    t.SetValue(QStringLiteral("abc"), 3);
    t.SetValue(QStringLiteral("ab"), 4);
    t.SetValue(QStringLiteral("Abc"), 5);
    EXPECT_EQ(t.GetValue(QStringLiteral("A")), 1);
    EXPECT_EQ(t.GetValue(QStringLiteral("a")), 2);
    // Lookup is case-sensitive, so "A" and "a" are separate keys, and a missing key reads as 0.
    EXPECT_EQ(t.GetValue(QStringLiteral("missing")), 0);

    // Keys with a prefix returns only the keys starting with it, case-sensitively, so "Abc" is
    // left out; the sort removes the bucket order. An empty prefix returns all five keys.
    QStringList ab = t.Keys(QStringLiteral("ab"));
    ab.sort();
    EXPECT_EQ(ab, (QStringList{QStringLiteral("ab"), QStringLiteral("abc")}));
    EXPECT_EQ(t.Keys(QString()).size(), 5);

    // Deleting an absent key changes nothing.
    t.DeleteKey(QStringLiteral("nothing"));
    EXPECT_EQ(t.Count(), 5);
    t.DeleteKey(QStringLiteral("a"));
    EXPECT_EQ(t.Count(), 4);
    EXPECT_FALSE(t.KeyExists(QStringLiteral("a")));
    EXPECT_TRUE(t.KeyExists(QStringLiteral("A")));
}

struct Tracked : THashValue {
    explicit Tracked(int* counter) : freed(counter) {}
    ~Tracked() override { ++*freed; }
    int* freed;
};

TEST(HashTables, ObjectTablesFreeWhatTheyOwn)
{
    int freed = 0;
    {
        THashObject owning;
        auto* first = new Tracked(&freed);
        owning.SetValue(QStringLiteral("k"), first);
        // Storing the pointer already held is not a replacement, so nothing is freed.
        owning.SetValue(QStringLiteral("k"), first);  // same object: kept
        EXPECT_EQ(freed, 0);
        // Replacing with a different object deletes the old one.
        owning.SetValue(QStringLiteral("k"), new Tracked(&freed));
        EXPECT_EQ(freed, 1);
        owning.SetValue(QStringLiteral("j"), new Tracked(&freed));
        owning.DeleteKey(QStringLiteral("j"));
        EXPECT_EQ(freed, 2);
    }
    // Leaving scope deletes the object still under "k", making three in all.
    EXPECT_EQ(freed, 3);

    freed = 0;
    Tracked a(&freed), b(&freed);
    {
        THashObject notOwning;
        // With ownership off, replaced and remaining objects are left alone, which is required
        // here because a and b live on the stack.
        notOwning.SetFreeOnDestroy(false);
        notOwning.SetValue(QStringLiteral("a"), &a);
        notOwning.SetValue(QStringLiteral("a"), &b);
        EXPECT_EQ(notOwning.GetValue(QStringLiteral("a")), &b);
        EXPECT_EQ(notOwning.GetValue(QStringLiteral("none")), nullptr);
    }
    EXPECT_EQ(freed, 0);
}

TEST(HashTables, ObjectArrayUsesDecimalKeys)
{
    int freed = 0;
    {
        TObjectArray arr;
        auto* five = new Tracked(&freed);
        arr.SetValue(5u, five);
        EXPECT_TRUE(arr.KeyExists(QStringLiteral("5")));
        EXPECT_TRUE(arr.KeyExists(5u));
        EXPECT_EQ(arr.GetValue(5u), five);
        // The largest unsigned 32-bit value is stored under its full decimal text.
        arr.SetValue(4294967295u, new Tracked(&freed));
        EXPECT_TRUE(arr.KeyExists(QStringLiteral("4294967295")));
        arr.Delete(5u);
        // Delete frees its object; the one under 4294967295 is freed when arr goes out of scope.
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
    Tracked kept(&freed);
    {
        // Passing false makes the array borrow its objects, so kept is not deleted when borrowed
        // is destroyed.
        TObjectArray borrowed(false);
        borrowed.SetValue(1u, &kept);
    }
    EXPECT_EQ(freed, 2);
}

}  // namespace
}  // namespace ledgrove
