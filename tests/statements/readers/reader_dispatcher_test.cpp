/*
 * Checks how a statement file name picks a reader and that the picked reader is the one that reads
 * the lines. The extension table runs StatementReaderFor alone. DispatcherTest then feeds fixed
 * QIF and OFX text through ParseStatementStrings with a ReaderSpy, and reads back the handed-over
 * items, categories and progress calls. The spy is replaced between runs so that each expectation
 * sees only one parse.
 */
#include "statements/readers/reader_dispatcher.h"

#include <gtest/gtest.h>

#include "statements/readers/reader_test_support.h"

namespace ledgrove::test {
namespace {

TEST(StatementReaderFor, ExtensionRule)
{
    struct Case {
        const char* name;
        StatementReaderKind kind;
    };
    // Case does not matter, and only the text after the last dot of the last path segment counts,
    // with both slash and backslash as separators. A name with no extension or an empty one goes
    // to OFX. Any extension found inside the OFX list is accepted, so short pieces such as "x" or
    // "so" count. "QI" is not taken as QIF, and a longer suffix such as ".bak" selects no reader.
    const Case cases[] = {
        {"statement.ofx", StatementReaderKind::Ofx},
        {"statement.QFX", StatementReaderKind::Ofx},
        {"a.qbo", StatementReaderKind::Ofx},
        {"a.Ofc", StatementReaderKind::Ofx},
        {"a.aso", StatementReaderKind::Ofx},
        {"a.fx", StatementReaderKind::Ofx},
        {"a.x", StatementReaderKind::Ofx},
        {"a.C", StatementReaderKind::Ofx},
        {"a.so", StatementReaderKind::Ofx},
        {"statement", StatementReaderKind::Ofx},
        {"/home/u/my.files/statement", StatementReaderKind::Ofx},
        {"C:\\my.files\\statement", StatementReaderKind::Ofx},
        {"a.", StatementReaderKind::Ofx},  // an empty extension, as without one
        {"a.qif", StatementReaderKind::Qif},
        {"a.QMTF", StatementReaderKind::Qif},
        {"/x.ofx/a.Qif", StatementReaderKind::Qif},
        {"a.csv", StatementReaderKind::None},
        {"a.txt", StatementReaderKind::None},
        {"a.ofx.bak", StatementReaderKind::None},
        {"a.QI", StatementReaderKind::None},
        {"a.XO", StatementReaderKind::None},
        {"a.OFX,QFX", StatementReaderKind::Ofx},  // a substring test, not a lookup
    };
    for (const Case& c : cases) {
        // Tags each failure with its file name, because one loop checks every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatementReaderFor(QString::fromUtf8(c.name)), c.kind);
    }
}

class DispatcherTest : public ReaderTest {
protected:
    // Returns the count of items the reader reports. Date order "m/d/y" and currency "CAD" are
    // passed to the reader, and the spy's five callbacks record everything it hands over.
    int parse(const QStringList& lines, const QString& name)
    {
        return ParseStatementStrings(lines, name, spy.load(), spy.view(), spy.categoryView(),
                                     spy.memorizedView(), {}, QStringLiteral("m/d/y"),
                                     QStringLiteral("CAD"));
    }
};

TEST_F(DispatcherTest, ChosenReaderReadsTheLines)
{
    // One category section and one bank entry, so a QIF read gives one category and one item.
    const QStringList qif = linesOf("!Type:Cat\nNFood\n^\n!Type:Bank\nD1/2/2024\nT-5\n^");
    const QStringList ofx = linesOf("<OFX><STMTRS><STMTTRN><TRNAMT>-5</STMTTRN></STMTRS></OFX>");

    // The item carries "CAD", the currency passed into the parse.
    EXPECT_EQ(parse(qif, "a.qif"), 1);
    EXPECT_EQ(spy.categories.size(), 1u);
    EXPECT_EQ(spy.items.at(0)->Currency(), "CAD");
    spy.expectWellFormedProgress();

    spy = ReaderSpy();
    // The same QIF lines sent to the OFX reader yield nothing. Progress is still opened and closed
    // once, with exactly one mode-1 step in between.
    EXPECT_EQ(parse(qif, "a.ofx"), 0);  // no root tag
    spy.expectWellFormedProgress();
    EXPECT_EQ(spy.modeCount(1), 1);

    // The OFX reader never calls the category or memorized callbacks.
    spy = ReaderSpy();
    // The dot in the directory name is ignored, so a path with no extension goes to OFX.
    EXPECT_EQ(parse(ofx, "/my.files/statement"), 1);
    EXPECT_TRUE(spy.categories.empty());
    EXPECT_TRUE(spy.memorized.empty());
    // Unlike the QIF item, the OFX item's currency stays empty even though "CAD" was passed.
    EXPECT_EQ(spy.items.at(0)->Currency(), "");

    for (const char* name : {"a.csv", "a.txt"}) {
        spy = ReaderSpy();
        // With no reader chosen the parse returns 0 and makes no progress call at all, not even
        // the opening one.
        EXPECT_EQ(parse(ofx, name), 0);
        EXPECT_TRUE(spy.progress.empty()) << name;
    }
}

}  // namespace
}  // namespace ledgrove::test
