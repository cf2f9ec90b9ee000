/*
 * Checks the process-wide security registry from two sides: how OFX and QIF registrations key,
 * number and update entries, and how a parsed transaction fills or registers its security from it.
 * OFX entries are keyed by upper-cased type and identifier, QIF entries by trimmed upper-cased
 * name. A lookup by name replaces the transaction's ID, type and ticker only when the name matches
 * an entry. Each test starts from an empty registry because the fixture resets it before and after
 * every test.
 */
#include "statements/model/security_registry.h"

#include "statements/model/parsed_transaction.h"
#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

// Takes the fixture's pinned clock and US English formats, and its reset of accounts, registry and
// date state around each test.
class SecurityRegistryTest : public test::StatementTest {};

// An identifier the statement gave stays when there is no name to look up,
// before any registration and after.
TEST_F(SecurityRegistryTest, EmptyNameKeepsTheIdentifier)
{
    TParsedTransaction t;
    t.SetSecurityID(QStringLiteral("744316100"));
    t.SetSecurityType(QStringLiteral("CUSIP"));
    // No name is set, so there is nothing to match and the statement's CUSIP identifier stays.
    t.PopulateSecurityByName();
    EXPECT_EQ(t.SecurityID(), QStringLiteral("744316100"));
    // A lookup with an empty name does not bring the registry into being.
    EXPECT_FALSE(SecurityRegistryExists());

    // Now the registry holds an entry, yet an empty name still matches nothing.
    RegisterQIFSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), QString());
    // Clearing the flag first lets the last check show that the lookup changed nothing at all.
    t.SetNotTouched();
    t.PopulateSecurityByName();
    EXPECT_EQ(t.SecurityID(), QStringLiteral("744316100"));
    EXPECT_EQ(t.SecurityType(), QStringLiteral("CUSIP"));
    EXPECT_FALSE(t.isTouched());
}

TEST_F(SecurityRegistryTest, OfxRegistrationKeysAndUpdates)
{
    // An empty type is keyed as INTERNAL, and the first OFX entry is numbered "0".
    RegisterOFXSecurity(QStringLiteral("123"), QString(), QStringLiteral("Fund"),
                        QStringLiteral("FND"));
    TSecurityRegistry& reg = SecurityRegistry();
    ASSERT_EQ(reg.count(), 1);
    EXPECT_EQ(reg.keyAt(0), QStringLiteral("INTERNAL:123"));
    EXPECT_EQ(reg.at(0)->TypeID, QStringLiteral("INTERNAL"));
    EXPECT_EQ(reg.at(0)->ID, QStringLiteral("0"));

    // The type differs only in letter case, so the key is the same and the entry is updated in
    // place; the empty ticker replaces the old one.
    RegisterOFXSecurity(QStringLiteral("123"), QStringLiteral("internal"), QStringLiteral("New"),
                        QString());
    ASSERT_EQ(reg.count(), 1);
    EXPECT_EQ(reg.at(0)->Name, QStringLiteral("New"));
    EXPECT_EQ(reg.at(0)->Ticker, QString());

    // The key upper-cases the type, while the stored TypeID keeps the text as given.
    RegisterOFXSecurity(QStringLiteral("abc"), QStringLiteral("Cusip"), QStringLiteral("C"),
                        QStringLiteral("CT"));
    EXPECT_EQ(reg.keyAt(1), QStringLiteral("CUSIP:abc"));
    EXPECT_EQ(reg.at(1)->TypeID, QStringLiteral("Cusip"));  // as given

    // Lookups ignore letter case on both sides of the colon.
    TParsedAccount acc;
    auto* t = new TParsedTransaction(&acc);
    t->SetSecurityType(QStringLiteral("cusip"));
    t->SetSecurityID(QStringLiteral("ABC"));
    // Its identifier has no entry, so the name it already carries must survive the fill.
    auto* unknown = new TParsedTransaction(&acc);
    unknown->SetSecurityID(QStringLiteral("zzz"));
    unknown->SetSecurityName(QStringLiteral("keep"));
    // Only t's flag is cleared, so the check after the fill shows that taking a name and ticker
    // from the registry does not mark it touched.
    t->SetNotTouched();
    acc.PopulateSecurities();
    EXPECT_EQ(t->SecurityName(), QStringLiteral("C"));
    EXPECT_EQ(t->Ticker(), QStringLiteral("CT"));
    EXPECT_FALSE(t->isTouched());
    EXPECT_EQ(unknown->SecurityName(), QStringLiteral("keep"));
}

TEST_F(SecurityRegistryTest, QifRegistrationByTrimmedUpperName)
{
    // The second name differs only in case and a trailing blank, so both calls reach one entry.
    RegisterQIFSecurity(QStringLiteral("Acme Fund"), QStringLiteral("ACM"),
                        QStringLiteral("Stock"));
    // The repeat keeps the ticker, leaves the type empty and takes its own spelling as the name,
    // and the QIF entry is numbered "1".
    RegisterQIFSecurity(QStringLiteral("ACME FUND "), QString(), QString());
    TSecurityRegistry& reg = SecurityRegistry();
    ASSERT_EQ(reg.count(), 1);
    EXPECT_EQ(reg.at(0)->ID, QStringLiteral("1"));
    EXPECT_EQ(reg.at(0)->Ticker, QStringLiteral("ACM"));
    EXPECT_EQ(reg.at(0)->TypeID, QString());
    EXPECT_EQ(reg.at(0)->Name, QStringLiteral("ACME FUND "));
}

TEST_F(SecurityRegistryTest, IdsCountFromZeroForOfxAndFromOneForQif)
{
    // OFX numbers follow the position (0, 1); the QIF entry at position 2 is numbered position
    // plus one, "3".
    RegisterOFXSecurity(QStringLiteral("1"), QStringLiteral("CUSIP"), QStringLiteral("A"), {});
    RegisterOFXSecurity(QStringLiteral("2"), QStringLiteral("CUSIP"), QStringLiteral("B"), {});
    RegisterQIFSecurity(QStringLiteral("Gamma"), QStringLiteral("GAM"), QStringLiteral("Bond"));
    EXPECT_EQ(SecurityRegistry().at(1)->ID, QStringLiteral("1"));
    EXPECT_EQ(SecurityRegistry().at(2)->ID, QStringLiteral("3"));

    // The registry's number, not an identifier of the file.
    TParsedTransaction t;
    // The leading blank and lower case still match the entry registered as "Gamma".
    t.SetSecurityName(QStringLiteral(" gamma"));
    t.SetSecurityID(QStringLiteral("file-id"));
    t.PopulateSecurityByName();
    EXPECT_EQ(t.SecurityID(), QStringLiteral("3"));
    EXPECT_EQ(t.SecurityType(), QStringLiteral("Bond"));
    EXPECT_EQ(t.Ticker(), QStringLiteral("GAM"));
}

TEST_F(SecurityRegistryTest, RegisterSecurityByName)
{
    TParsedTransaction t;
    // With no name, registering adds nothing and the registry is not created.
    t.RegisterSecurityByName();  // empty name: nothing
    EXPECT_FALSE(SecurityRegistryExists());

    t.SetSecurityName(QStringLiteral("Delta"));
    t.SetTicker(QStringLiteral("DLT"));
    t.SetNotTouched();
    // A new entry is registered as type INTERNAL with number "1", and the transaction takes both
    // and is marked touched.
    t.RegisterSecurityByName();
    EXPECT_EQ(t.SecurityID(), QStringLiteral("1"));
    EXPECT_EQ(t.SecurityType(), QStringLiteral("INTERNAL"));
    EXPECT_TRUE(t.isTouched());

    TParsedTransaction u;
    u.SetSecurityName(QStringLiteral("DELTA"));
    // "DELTA" matches the existing entry by its upper-cased name, so u gets its ticker and no
    // second entry is made.
    u.RegisterSecurityByName();
    EXPECT_EQ(u.Ticker(), QStringLiteral("DLT"));
    EXPECT_EQ(SecurityRegistry().count(), 1);
}

}  // namespace
}  // namespace ledgrove
