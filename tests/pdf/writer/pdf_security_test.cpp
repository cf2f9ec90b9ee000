/*
 * Checks that the PDF security helpers match known revision 3 results. The first test feeds
 * owner/user password pairs, permission flags and one fixed file ID into ComputeSecurityKeys, then
 * checks the O, U and document key values, plus one per-object key. The second test checks
 * password padding and permission values directly.
 */
#include "pdf/writer/pdf_security.h"

#include <gtest/gtest.h>

namespace ledgrove {
namespace {

// Expected values come from an independent implementation of the
// revision 3 algorithms.
TEST(PdfSecurity, OwnerUserAndDocumentKeys)
{
    // Expected values are lowercase hex strings, compared against toHex() of the computed byte
    // arrays.
    struct Case {
        QByteArray owner, user;
        TPDFEncBits flags;
        const char *o, *u, *key;
    };
    // One shared file ID, so results differ between cases only through the passwords and flags.
    const QByteArray fileId = "0123456789abcdef0123456789abcdef";
    const Case cases[] = {
        {"owner", "user", kAllPdfEncBits,
         "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
         "bb5a1876ea714b9f85467bc7af435b7a00000000000000000000000000000000",
         "7804df64eb2d3c077e4fef62f2550c94"},
        // User password only: the owner password is the user password.
        {"user", "user", ePrint, "ce69e44fd4717582076b810914829e577152c3110ee581d65e53c64a4e8f578d",
         "57323636cbc012d5be257eac6870b98500000000000000000000000000000000",
         "520a66b682838f4806dcb3ba1cd54989"},
        {"owner", "", 0, "566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5",
         "1b7997fa63eb961429ea23faa043607f00000000000000000000000000000000",
         "3dffd2b8a80fb5a7c937c03bae8c38bd"},
        // 40 bytes are cut to 32; exactly 32 take no padding.
        {QByteArray(40, 'A'), QByteArray(32, 'B'), kAllPdfEncBits,
         "14d82175889fabcf18173ae517287c24032d3b8ca4194ddcb5f743b6530a43bd",
         "c08a654311ece1444ac6d2991f632fce00000000000000000000000000000000",
         "2911023fc1b87f38a454e023059864cd"},
    };
    for (const Case& c : cases) {
        // Failures report which owner/user pair produced them.
        SCOPED_TRACE(c.owner.toStdString() + "/" + c.user.toStdString());
        const PdfSecurityKeys k =
            ComputeSecurityKeys(c.owner, c.user, PermissionValue(c.flags), fileId);
        EXPECT_EQ(k.OPass.toHex(), QByteArray(c.o));
        EXPECT_EQ(k.UPass.toHex(), QByteArray(c.u));
        EXPECT_EQ(k.EncKey.toHex(), QByteArray(c.key));
    }
    // Reuses the first case's document key with argument 3.
    EXPECT_EQ(ObjectKey(QByteArray::fromHex("7804df64eb2d3c077e4fef62f2550c94"), 3).toHex(),
              QByteArray("961ddabc138b25628a10927c74590bea"));
}

TEST(PdfSecurity, PaddingAndPermissions)
{
    EXPECT_EQ(PaddedPassword(""), PasswordPadding());
    // Two password bytes plus the first 30 padding bytes make 32.
    EXPECT_EQ(PaddedPassword("ab"), "ab" + PasswordPadding().left(30));
    EXPECT_EQ(PaddedPassword(QByteArray(40, 'x')), QByteArray(32, 'x'));
    // With all bits set the value is -4, and with none it is -64. So ePrint adds 4, and eCopy with
    // eAnnot adds 48.
    EXPECT_EQ(PermissionValue(kAllPdfEncBits), -4);
    EXPECT_EQ(PermissionValue(0), -64);
    EXPECT_EQ(PermissionValue(ePrint), -60);
    EXPECT_EQ(PermissionValue(eCopy | eAnnot), -16);
}

}  // namespace
}  // namespace ledgrove
