/*
 * Checks the byte texts that the PDF writer formats: numbers with two decimals, colour components,
 * dash patterns, glyph hex strings with word spacing, escaped literal and UTF-16 text strings,
 * link targets, cross-reference offsets, object headers and references, and deflated streams. Each
 * test compares the exact bytes, so a change in spacing, rounding or case breaks it. The locale
 * test shows that the number formatting must not follow the C locale.
 */
#include "pdf/writer/pdf_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/error.h"

namespace ledgrove {
namespace {

TEST(PdfFormat, NumberText)
{
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Two decimals, with the halfway case rounded away from zero: 0.125 is exact in binary and
    // must give 0.13, and -0.125 must give -0.13. A negative value that rounds to zero prints
    // "0.00" with no sign. NaN and both infinities also print "0.00".
    const Case cases[] = {
        {0, "0.00"},
        {612.0004, "612.00"},
        {-3.14159, "-3.14"},
        {1234567.891, "1234567.89"},
        {0.5, "0.50"},
        {-0.001, "0.00"},
        {-0.004, "0.00"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {99.999, "100.00"},
        {std::nan(""), "0.00"},
        {inf, "0.00"},
        {-inf, "0.00"},
        {-7, "-7.00"},
        {0.05, "0.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberText(c.value), QByteArray(c.text));
    }
}

TEST(PdfFormat, NumberTextIgnoresTheCLocale)
{
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // into a std::string before the locale changes.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // A German locale uses a comma as the decimal separator, so "0,50" here would mean the
    // formatting follows the C locale.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(NumberText(0.5), QByteArray("0.50"));
    EXPECT_EQ(RgbOperands(0x808080), QByteArray("0.50 0.50 0.50"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(PdfFormat, ColourTexts)
{
    struct Case {
        int v;
        const char* text;
    };
    // 0 and 255 print as "0" and "1". Every other value is cut to two decimals, not rounded:
    // 10/255 = 0.039 gives "0.03" and 254/255 = 0.996 gives "0.99".
    const Case cases[] = {{0, "0"},      {255, "1"},    {10, "0.03"},
                          {128, "0.50"}, {254, "0.99"}, {1, "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(PageColorComponent(c.v), QByteArray(c.text));
    }
    // RgbOperands always writes two decimals, so 255 gives "1.00" and 0 gives "0.00". 51/255 is
    // exactly 0.2.
    EXPECT_EQ(RgbOperands(rgbColor(255, 0, 51)), QByteArray("1.00 0.00 0.20"));
}

TEST(PdfFormat, DashPatterns)
{
    struct Case {
        TFrameStyle style;
        double width;
        const char* text;
    };
    // Dash and gap lengths scale with the line width: at width 0.5 the dash-dot pattern 6 6 2 6
    // becomes 3 3 1 3. Solid, double, alternate-dot and square frames give the empty pattern.
    const Case cases[] = {
        {fsSolid, 1, "[] 0 d"},
        {fsDash, 1, "[6.00 ] 0 d"},
        {fsDot, 1, "[2.00 6.00 ] 0 d"},
        {fsDashDot, 0.5, "[3.00 3.00 1.00 3.00 ] 0 d"},
        {fsDashDotDot, 1, "[6.00 6.00 2.00 6.00 2.00 6.00 ] 0 d"},
        {fsDouble, 2, "[] 0 d"},
        {fsAltDot, 1, "[] 0 d"},
        {fsSquare, 1, "[] 0 d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        EXPECT_EQ(DashPatternText(c.style, c.width), QByteArray(c.text));
    }
}

TEST(PdfFormat, GlyphStrings)
{
    // Each glyph code becomes four upper-case hex digits, with no angle brackets, and no glyphs
    // give an empty array.
    EXPECT_EQ(GlyphsToHex({0x0001, 0x00AB, 0xFFFF}), QByteArray("000100ABFFFF"));
    EXPECT_EQ(GlyphsToHex({}), QByteArray());

    struct Case {
        const char* source;
        PdfGlyphs codes;
        double spacing;
        const char* text;
    };
    // The blanks are found in the source text, and glyph 3 stands at each blank's position. After
    // a blank's code the hex run is closed, the integer spacing is written, and a new run is
    // opened.
    const Case cases[] = {
        // Whole spacing after each blank.
        {"a b c", {1, 3, 2, 3, 4}, -12, "00010003>-12<00020003>-12<0004"},
        // Fractions carried: 0.6, then 1.2 -> one extra unit.
        {"a b c", {1, 3, 2, 3, 4}, 2.6, "00010003>2<00020003>3<0004"},
        // A spacing below one is written only when the carry makes a unit.
        {"a b c d", {1, 3, 2, 3, 4, 3, 5}, 0.6, "0001000300020003>1<000400030005"},
        // Negative fractions carry the other way.
        {"a b c", {1, 3, 2, 3, 4}, -0.7, "0001000300020003>-1<0004"},
        // No blanks: plain hex.
        {"abc", {1, 2, 3}, -50, "000100020003"},
        // A spacing that is not a number adds nothing; no garbage integers.
        {"a b", {1, 3, 2}, std::nan(""), "000100030002"},
        {"a b", {1, 3, 2}, -std::numeric_limits<double>::infinity(), "000100030002"},
        {"a b", {1, 3, 2}, 1e300, "00010003>1000000000<0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(GlyphsToHexJustified(QString::fromLatin1(c.source), c.codes, c.spacing),
                  QByteArray(c.text));
    }
}

TEST(PdfFormat, LiteralAndTextStrings)
{
    // Parentheses and backslashes get a backslash, and newline and carriage return become \n and
    // \r.
    EXPECT_EQ(EscapeLiteralBytes("a(b)c\\d\ne\rf"), QByteArray("a\\(b\\)c\\\\d\\ne\\rf"));
    // The text is a byte order mark FEFF followed by UTF-16 big-endian code units in upper-case
    // hex. An empty string gives only the mark.
    EXPECT_EQ(UnicodeHexText(QStringLiteral("A(b)")), QByteArray("FEFF0041002800620029"));
    EXPECT_EQ(UnicodeHexText(QString()), QByteArray("FEFF"));
    EXPECT_EQ(UnicodeBytes(QStringLiteral("A\u00e9")), QByteArray::fromHex("FEFF004100E9"));

    struct Case {
        QString target;
        const char* text;
    };
    // Link targets are written as literal strings with parentheses and backslashes escaped.
    // Non-ASCII characters are percent-encoded as UTF-8 (ü becomes %C3%BC), a newline becomes %0A,
    // while an existing %20 and a plain space stay as they are.
    const Case cases[] = {
        {QStringLiteral("f(x)"), "(f\\(x\\))"},
        {QStringLiteral("a)b("), "(a\\)b\\()"},
        {QStringLiteral("http://h/a\\b"), "(http://h/a\\\\b)"},
        {QStringLiteral("http://h/\u00fc ber"), "(http://h/%C3%BC ber)"},
        {QStringLiteral("x\ny"), "(x%0Ay)"},
        {QStringLiteral("a%20b"), "(a%20b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(LinkTargetText(c.target), QByteArray(c.text));
    }
}

TEST(PdfFormat, ObjectTexts)
{
    // Offsets are zero-padded to ten digits. 10000000000 needs eleven, so it throws Error.
    EXPECT_EQ(XRefOffsetText(0), QByteArray("0000000000"));
    EXPECT_EQ(XRefOffsetText(15), QByteArray("0000000015"));
    // Past 2^31 still fits the ten digits.
    EXPECT_EQ(XRefOffsetText(3000000000LL), QByteArray("3000000000"));
    EXPECT_THROW(XRefOffsetText(10000000000LL), Error);
    EXPECT_EQ(ObjectHeaderText(12), QByteArray("12 0 obj"));
    EXPECT_EQ(ObjectRefText(7), QByteArray("7 0 R"));
}

TEST(PdfFormat, DeflateIsZlibFormatAtTheFastestLevel)
{
    // The text is 17 bytes, so 50 copies make 850 bytes, which is 0x352. qUncompress reads that
    // big-endian four-byte length before the zlib data, and the prefix supplies it.
    const QByteArray data = QByteArray("BT /F0 10 Tf ET\r\n").repeated(50);
    const QByteArray packed = DeflateStream(data, 1);
    ASSERT_GE(packed.size(), 6);
    EXPECT_EQ(quint8(packed[0]), 0x78);
    EXPECT_EQ(quint8(packed[1]), 0x01);  // level 1 marks "fastest"
    EXPECT_EQ(qUncompress(QByteArray::fromHex("00000352") + packed), data);
}

}  // namespace
}  // namespace ledgrove
