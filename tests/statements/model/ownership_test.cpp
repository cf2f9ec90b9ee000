// Who frees what: run under AddressSanitizer/LeakSanitizer, where a double
// free, a use after free or a leak fails the run.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

class OwnershipTest : public test::StatementTest {
protected:
    // Every listed transaction points back to its account, and every split
    // list entry is alive (reading it trips ASan otherwise).
    static void checkModel()
    {
        for (TParsedAccount* a : ParsedAccounts())
            for (TParsedTransaction* t : a->Transactions()) {
                EXPECT_EQ(t->Account(), a);
                for (TParsedTransaction* part : t->Split()) {
                    EXPECT_TRUE(part->SplitPart());
                }
            }
    }
};

TEST_F(OwnershipTest, AccountFreesUnclaimedAndDetachesClaimed)
{
    auto* a = new TParsedAccount();
    auto* kept = new TParsedTransaction(a);
    auto handed = TParsedTransaction::Claim(new TParsedTransaction(a));
    EXPECT_TRUE(kept->OwnedByAccount());
    EXPECT_FALSE(handed->OwnedByAccount());
    EXPECT_EQ(a->Transactions().size(), 2);  // still listed after the hand-over

    delete a;  // frees `kept`, leaves `handed` to its owner
    EXPECT_EQ(handed->Account(), nullptr);
    EXPECT_EQ(handed->AccountName(), QString());
    handed.reset();
}

TEST_F(OwnershipTest, ViewFreesFirstThenAccount)
{
    auto* a = new TParsedAccount();
    auto handed = TParsedTransaction::Claim(new TParsedTransaction(a));
    handed.reset();
    EXPECT_FALSE(a->HasTransactions());
    delete a;
}

TEST_F(OwnershipTest, TransactionAddedElsewhereLeavesItsFirstAccount)
{
    auto* a = new TParsedAccount();
    auto* b = new TParsedAccount();
    auto* t = new TParsedTransaction(a);
    b->AddTransaction(t);
    EXPECT_FALSE(a->Transactions().contains(t));
    EXPECT_EQ(t->Account(), b);
    delete a;  // must not free t
    checkModel();
    delete b;  // frees t once
}

TEST_F(OwnershipTest, DestroyButKeepAccountLeavesTheList)
{
    auto* a = new TParsedAccount();
    auto* t = new TParsedTransaction(a);
    auto* other = new TParsedTransaction(a);
    TParsedTransaction::DestroyButKeepAccount(TParsedTransaction::Claim(t));
    EXPECT_EQ(a->Transactions().size(), 1);
    EXPECT_EQ(a->Transactions().first(), other);
    TParsedTransaction::DestroyButKeepAccount(nullptr);
    delete a;
}

TEST_F(OwnershipTest, SplitPartsAndParentsForgetEachOther)
{
    auto* a = new TParsedAccount();
    auto* parent = new TParsedTransaction(a);
    auto* p1 = new TParsedTransaction(a);
    auto* p2 = new TParsedTransaction(a);
    parent->AddSplitTransaction(p1);
    parent->AddSplitTransaction(p2);
    delete p1;
    ASSERT_EQ(parent->Split().size(), 1);
    EXPECT_EQ(parent->Split().first(), p2);
    EXPECT_EQ(parent->GetSplitAmounts(0), p2->SplitAmount());
    delete parent;  // frees its split list, not the part
    EXPECT_TRUE(a->Transactions().contains(p2));
    delete a;
}

// Five owners, destroyed in all 120 orders: two accounts, a claimed
// ordinary transaction, a claimed split parent and a claimed split part
// (parent in account B, part in account A). Each account also keeps an
// unclaimed transaction and an unclaimed split part of the claimed parent.
TEST_F(OwnershipTest, EveryDestructionOrder)
{
    std::array<int, 5> order{0, 1, 2, 3, 4};
    int runs = 0;
    do {
        SCOPED_TRACE(testing::Message()
                     << order[0] << order[1] << order[2] << order[3] << order[4]);
        auto* a = new TParsedAccount(QStringLiteral("a"));
        auto* b = new TParsedAccount(QStringLiteral("b"));
        auto plain = TParsedTransaction::Claim(new TParsedTransaction(a));
        auto parent = TParsedTransaction::Claim(new TParsedTransaction(b));
        auto part = TParsedTransaction::Claim(new TParsedTransaction(a));
        auto* keptA = new TParsedTransaction(a);
        auto* keptPart = new TParsedTransaction(b);
        parent->AddSplitTransaction(part.get());
        parent->AddSplitTransaction(keptPart);
        keptA->SetDate(1);

        std::array<std::function<void()>, 5> destroy{
            [&] { delete a; },       [&] { delete b; },     [&] { plain.reset(); },
            [&] { parent.reset(); }, [&] { part.reset(); },
        };
        for (int i : order) {
            destroy[static_cast<size_t>(i)]();
            checkModel();
            if (parent) {
                for (TParsedTransaction* p : parent->Split()) {
                    EXPECT_TRUE(p->SplitPart());
                }
            }
        }
        EXPECT_TRUE(ParsedAccounts().isEmpty());
        ++runs;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(runs, 120);
}

TEST_F(OwnershipTest, ProgramEndFreesWhatIsLeft)
{
    auto* a = new TParsedAccount();
    new TParsedTransaction(a);
    auto* b = new TParsedAccount();
    auto* t = new TParsedTransaction(b);
    t->AddSplitTransaction(new TParsedTransaction(b));
    RegisterOFXSecurity(QStringLiteral("1"), QString(), QStringLiteral("S"), QString());
    finalizeStatementModel();
    EXPECT_FALSE(SecurityRegistryExists());
    EXPECT_TRUE(ParsedAccounts().isEmpty());  // a fresh list on next use
}

}  // namespace
}  // namespace ledgrove
