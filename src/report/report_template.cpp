/*
 * Reads the XML report template into a TReportTemplate in one forward pass over a
 * QXmlStreamReader. TemplateReader descends through report, exactly one page, its bands and each
 * band's memos with readNextStartElement. At each level attributes() gets a map from attribute
 * name to setter, and the number, boolean, colour and choice converters check each value. Every
 * fault goes through fail(), which throws Error carrying the reader's line, so no partial template
 * is returned. LoadReportTemplate opens the stream if needed and runs one reader.
 */
#include "report/report_template.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <functional>
#include <map>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

class TemplateReader {
public:
    explicit TemplateReader(QIODevice& stream) : xml_(&stream) {}

    TReportTemplate read()
    {
        TReportTemplate t;
        // readNextStartElement skips the prolog and stops at the first element; anything other
        // than <report> there is rejected before any attribute is read.
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("report"))
            fail(QStringLiteral("the document is not a report template"));
        // Only format "1" is accepted, but a template without a format attribute still loads,
        // since a setter runs only for an attribute that appears.
        attributes({{"name", [&](const QString& v) { t.Name = v; }},
                    {"format", [&](const QString& v) {
                         if (v != QLatin1String("1"))
                             fail(QStringLiteral("unsupported template format %1").arg(v));
                     }}});
        // page records that a <page> was seen, so a second one fails inside the loop and a missing
        // one fails after it.
        bool page = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("page") || page)
                fail(QStringLiteral("one <page> element expected"));
            page = true;
            readPage(t);
        }
        // readNextStartElement returns false both at the end of <report> and on malformed XML, so
        // the error state is checked before concluding that there was no page.
        if (xml_.hasError()) fail(xml_.errorString());
        if (!page) fail(QStringLiteral("the template has no page"));
        return t;
    }

private:
    using Setter = std::function<void(const QString&)>;

    [[noreturn]] void fail(const QString& why)
    {
        throw Error(QStringLiteral("Invalid report template (line %1): %2")
                        .arg(xml_.lineNumber())
                        .arg(why));
    }

    // Setters run in the order the attributes appear; a name missing from known stops the read,
    // and an attribute absent from the document leaves its field at the struct's default.
    void attributes(const std::map<QString, Setter>& known)
    {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            const auto it = known.find(a.name().toString());
            if (it == known.end())
                fail(QStringLiteral("unknown attribute '%1' of <%2>")
                         .arg(a.name().toString(), xml_.name().toString()));
            it->second(a.value().toString());
        }
    }

    // Parses with a dot as decimal separator whatever the locale, with inclusive bounds:
    // number("12.5", 10, 2000) gives 12.5, while "5" or "abc" fails. The default range of ±1e6
    // lets memo positions be negative.
    double number(const QString& v, double min = -1e6, double max = 1e6)
    {
        const auto d = platform::tryStrToFloat(v, QLatin1Char('.'));
        if (!d || *d < min || *d > max) fail(QStringLiteral("'%1' is not a valid number here").arg(v));
        return *d;
    }

    bool boolean(const QString& v)
    {
        if (v == QLatin1String("true")) return true;
        if (v == QLatin1String("false")) return false;
        fail(QStringLiteral("'%1' is not true or false").arg(v));
    }

    // Besides "none", only seven characters starting with '#' are accepted. For "#FF8000", rgb is
    // 0xFF8000, and the three shifts put the red, green and blue bytes in the low byte of each
    // argument.
    TColor color(const QString& v)
    {
        if (v == QLatin1String("none")) return clNone;
        // #RRGGBB as on the web, kept internally as 0x00BBGGRR.
        if (v.size() == 7 && v[0] == QLatin1Char('#')) {
            bool ok = false;
            const uint rgb = v.mid(1).toUInt(&ok, 16);
            if (ok) return rgbColor(int(rgb >> 16), int(rgb >> 8), int(rgb));
        }
        fail(QStringLiteral("'%1' is not a colour (#RRGGBB or none)").arg(v));
    }

    // The lookup is case-sensitive and has no fallback, so a name that is not listed fails.
    template <typename E>
    E choice(const QString& v, const std::map<QString, E>& names)
    {
        const auto it = names.find(v);
        if (it == names.end()) fail(QStringLiteral("'%1' is not a valid choice here").arg(v));
        return it->second;
    }

    // Attributes are applied before the margin check, so any size not given keeps its default:
    // with the default width of 210, leftMargin 150 and rightMargin 60 fail, because 210 is not
    // less than 210.
    void readPage(TReportTemplate& t)
    {
        attributes({
            {"paperWidth", [&](const QString& v) { t.PaperWidth = number(v, 10, 2000); }},
            {"paperHeight", [&](const QString& v) { t.PaperHeight = number(v, 10, 2000); }},
            {"paperSize", [&](const QString& v) { t.PaperSize = int(number(v, 0, 1000)); }},
            {"leftMargin", [&](const QString& v) { t.LeftMargin = number(v, 0, 500); }},
            {"topMargin", [&](const QString& v) { t.TopMargin = number(v, 0, 500); }},
            {"rightMargin", [&](const QString& v) { t.RightMargin = number(v, 0, 500); }},
            {"bottomMargin", [&](const QString& v) { t.BottomMargin = number(v, 0, 500); }},
        });
        if (t.LeftMargin + t.RightMargin >= t.PaperWidth ||
            t.TopMargin + t.BottomMargin >= t.PaperHeight)
            fail(QStringLiteral("the margins leave no room on the paper"));
        // Bands keep document order, which is why FindBand returns the first band of a type.
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("band"))
                fail(QStringLiteral("unknown element <%1>").arg(xml_.name().toString()));
            t.Bands.push_back(readBand());
        }
    }

    TTemplateBand readBand()
    {
        static const std::map<QString, TBandType> kTypes = {
            {"ReportTitle", btReportTitle},   {"PageHeader", btPageHeader},
            {"ColumnHeader", btColumnHeader}, {"MasterData", btMasterData},
            {"ColumnFooter", btColumnFooter}, {"ReportSummary", btReportSummary},
            {"PageFooter", btPageFooter},
        };
        TTemplateBand b;
        // typed is needed because Type defaults to btMasterData; without it, a band with no type
        // attribute would quietly become a data band.
        bool typed = false;
        attributes({
            {"type", [&](const QString& v) { b.Type = choice(v, kTypes); typed = true; }},
            {"name", [&](const QString& v) { b.Name = v; }},
            {"height", [&](const QString& v) { b.Height = number(v, 0, 10000); }},
            {"dataset", [&](const QString& v) { b.DataSetName = v; }},
            {"printIfEmpty", [&](const QString& v) { b.PrintIfEmpty = boolean(v); }},
            {"stretch", [&](const QString& v) { b.Stretch = boolean(v); }},
        });
        if (!typed) fail(QStringLiteral("a band without type"));
        // Only data bands must name a dataset; any other band may name one, and that name is kept
        // unchecked.
        if (b.Type == btMasterData && b.DataSetName.isEmpty())
            fail(QStringLiteral("a data band without dataset"));
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("memo"))
                fail(QStringLiteral("unknown element <%1>").arg(xml_.name().toString()));
            b.Memos.push_back(readMemo());
        }
        return b;
    }

    TTemplateMemo readMemo()
    {
        static const std::map<QString, THAlign> kH = {
            {"left", haLeft}, {"right", haRight}, {"center", haCenter}, {"block", haBlock}};
        static const std::map<QString, TVAlign> kV = {
            {"top", vaTop}, {"bottom", vaBottom}, {"center", vaCenter}};
        static const std::map<QString, TFormatKind> kF = {
            {"text", fkText}, {"numeric", fkNumeric}, {"datetime", fkDateTime}};
        static const std::map<QString, TFontStyle> kStyles = {
            {"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline},
            {"strikeout", fsStrikeOut}};
        static const std::map<QString, TFrameType> kSides = {
            {"left", ftLeft}, {"right", ftRight}, {"top", ftTop}, {"bottom", ftBottom}};

        TTemplateMemo m;
        attributes({
            {"name", [&](const QString& v) { m.Name = v; }},
            {"left", [&](const QString& v) { m.Left = number(v); }},
            {"top", [&](const QString& v) { m.Top = number(v); }},
            {"width", [&](const QString& v) { m.Width = number(v, 0); }},
            {"height", [&](const QString& v) { m.Height = number(v, 0); }},
            {"fontName", [&](const QString& v) { m.Font.Name = v; }},
            {"fontSize", [&](const QString& v) { m.Font.Size = int(number(v, 1, 1000)); }},
            {"fontColor", [&](const QString& v) { m.Font.Color = color(v); }},
            {"fontStyle",
             [&](const QString& v) {
                 // Style is reset before OR-ing, so the listed styles replace the default. "bold,
                 // italic" gives fsBold|fsItalic, and an empty value gives no style.
                 m.Font.Style = 0;
                 for (const QString& s : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                     m.Font.Style |= choice(s.trimmed(), kStyles);
             }},
            {"hAlign", [&](const QString& v) { m.HAlign = choice(v, kH); }},
            {"vAlign", [&](const QString& v) { m.VAlign = choice(v, kV); }},
            {"frame",
             [&](const QString& v) {
                 // Likewise "left,bottom" gives ftLeft|ftBottom, and an empty value clears every
                 // side.
                 m.Frame.Typ = 0;
                 for (const QString& s : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                     m.Frame.Typ |= choice(s.trimmed(), kSides);
             }},
            {"frameWidth", [&](const QString& v) { m.Frame.setWidth(number(v, 0, 100)); }},
            {"frameColor", [&](const QString& v) { m.Frame.setColor(color(v)); }},
            {"color", [&](const QString& v) { m.Color = color(v); }},
            {"format", [&](const QString& v) { m.DisplayFormat.Kind = choice(v, kF); }},
            {"formatStr", [&](const QString& v) { m.DisplayFormat.FormatStr = v; }},
            {"hideZeros", [&](const QString& v) { m.HideZeros = boolean(v); }},
            {"stretch", [&](const QString& v) { m.Stretch = boolean(v); }},
            {"wordWrap", [&](const QString& v) { m.WordWrap = boolean(v); }},
            {"gapX", [&](const QString& v) { m.GapX = number(v, 0, 1000); }},
            {"gapY", [&](const QString& v) { m.GapY = number(v, 0, 1000); }},
            {"lineSpacing", [&](const QString& v) { m.LineSpacing = number(v, 0, 1000); }},
        });
        // readElementText consumes the text up to the memo's end tag; with
        // ErrorOnUnexpectedElement a child element sets an error, which the next line turns into a
        // fail.
        m.Text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) fail(xml_.errorString());
        return m;
    }

    QXmlStreamReader xml_;
};

}  // namespace

const TTemplateBand* TReportTemplate::FindBand(TBandType type) const
{
    for (const TTemplateBand& b : Bands)
        if (b.Type == type) return &b;
    return nullptr;
}

// A stream that is already open is read from its current position; a closed one is opened
// read-only.
TReportTemplate LoadReportTemplate(QIODevice& stream)
{
    if (!stream.isOpen() && !stream.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the report template: %1").arg(stream.errorString()));
    return TemplateReader(stream).read();
}

}  // namespace ledgrove
