/*
 * Holds one TrueType font over a shared buffer and packs it down to the glyphs in use. PrepareFont
 * reads the table directory, makes a typed object for each kept table, loads them with 'head' and
 * 'hhea' first, and checks checksums. PackFont builds the kept glyph list including every
 * composite's components and rewrites 'glyf' and 'loca' (also 'hmtx', 'hhea' and 'maxp' when
 * composites are added). It then saves each table in source order into packed_, writes a sorted
 * directory and the head checksum adjustment, and copies the result over the start of the caller's
 * buffer.
 */
#include "pdf/truetype/true_type_font.h"

#include <algorithm>
#include <exception>

#include "pdf/truetype/cmap_table_class.h"
#include "pdf/truetype/font_header_class.h"
#include "pdf/truetype/glyph_substitution_class.h"
#include "pdf/truetype/glyph_table_class.h"
#include "pdf/truetype/horizontal_header_class.h"
#include "pdf/truetype/horizontal_metrix_class.h"
#include "pdf/truetype/index_to_location_class.h"
#include "pdf/truetype/kerning_table_class.h"
#include "pdf/truetype/maximum_profile_class.h"
#include "pdf/truetype/name_table_class.h"
#include "pdf/truetype/os2_windows_metrics_class.h"
#include "pdf/truetype/post_script_class.h"
#include "pdf/truetype/pre_program_class.h"
#include "pdf/truetype/true_type_table.h"
#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

// Composite glyphs nest rarely more than a few levels; a cycle in a broken
// font must not recurse forever.
constexpr int kMaxComponentDepth = 16;

// Tags without a class of their own get a plain TrueTypeTable; for each tag that LoadTables casts,
// the class built here is the one it casts to.
std::unique_ptr<TrueTypeTable> makeTable(const TableEntry& e)
{
    switch (e.tag) {
        case ttfTag("OS/2"):
            return std::make_unique<OS2WindowsMetricsClass>(e);
        case ttfTag("GSUB"):
            return std::make_unique<GlyphSubstitutionClass>(e);
        case ttfTag("loca"):
            return std::make_unique<IndexToLocationClass>(e);
        case ttfTag("hhea"):
            return std::make_unique<HorizontalHeaderClass>(e);
        case ttfTag("head"):
            return std::make_unique<FontHeaderClass>(e);
        case ttfTag("name"):
            return std::make_unique<NameTableClass>(e);
        case ttfTag("glyf"):
            return std::make_unique<GlyphTableClass>(e);
        case ttfTag("kern"):
            return std::make_unique<KerningTableClass>(e);
        case ttfTag("cmap"):
            return std::make_unique<CmapTableClass>(e);
        case ttfTag("prep"):
            return std::make_unique<PreProgramClass>(e);
        case ttfTag("maxp"):
            return std::make_unique<MaximumProfileClass>(e);
        case ttfTag("post"):
            return std::make_unique<PostScriptClass>(e);
        case ttfTag("hmtx"):
            return std::make_unique<HorizontalMetrixClass>(e);
        default:
            return std::make_unique<TrueTypeTable>(e);
    }
}

template <class T>
bool contains(const std::vector<T>& v, T value)
{
    return std::find(v.begin(), v.end(), value) != v.end();
}

}  // namespace

// The font keeps the caller's buffer, reads its tables starting at offset `font`, and overwrites
// the buffer when packing.
TrueTypeFont::TrueTypeFont(QByteArray& bgn, std::uint32_t font, ChecksumFaultAction action)
    : checksum_action(action), beginfile_ptr(bgn), selector_ptr(font)
{
}

TrueTypeFont::~TrueTypeFont() = default;

// Calling this again rebuilds the table list from scratch, because ReadTableDirectory clears the
// list and every typed pointer.
void TrueTypeFont::PrepareFont(const std::vector<std::uint32_t>& skip_list)
{
    ReadTableDirectory(skip_list);
    LoadTables();
    CheckTablesChecksum();
}

void TrueTypeFont::ReadTableDirectory(const std::vector<std::uint32_t>& skip_list)
{
    const QByteArray& buf = beginfile_ptr;
    dir.sfntversion = readU32(buf, selector_ptr);
    dir.numTables = readU16(buf, qint64(selector_ptr) + 4);
    dir.searchRange = readU16(buf, qint64(selector_ptr) + 6);
    dir.entrySelector = readU16(buf, qint64(selector_ptr) + 8);
    dir.rangeShift = readU16(buf, qint64(selector_ptr) + 10);
    // For example, 10 tables need 12 + 160 = 172 bytes from the font's offset.
    checkRange(buf, selector_ptr, 12 + 16 * qint64(dir.numTables));

    // The typed pointers are reset along with the list, so none is left pointing at a destroyed
    // table when this directory lacks that tag.
    ListOfTables.clear();
    sourceLengths_.clear();
    cmap_table = nullptr;
    font_header = nullptr;
    glyph_table = nullptr;
    gsub_table = nullptr;
    horizontal_header = nullptr;
    horizontal_metrix_table = nullptr;
    index_to_location = nullptr;
    kerning_table = nullptr;
    name_table = nullptr;
    postscript = nullptr;
    profile = nullptr;
    windows_metrix = nullptr;
    preprogram_table = nullptr;
    // The tables of one font do not overlap, so together they are no longer
    // than the data; this bounds the packed size however the directory lies.
    qint64 total = 0;
    for (int i = 0; i < dir.numTables; ++i) {
        const TableEntry e = TrueTypeTable::readEntry(buf, qint64(selector_ptr) + 12 + 16 * i);
        // Skipped tables get no object, so they vanish from the packed font and from numTables.
        if (contains(skip_list, e.tag)) continue;
        checkRange(buf, e.offset, e.length);
        total += e.length;
        // For example, a 1000-byte buffer with tables claiming 600 and 500 bytes fails at the
        // second.
        if (total > buf.size()) formatError();
        // A table whose object cannot be made is reported and left out, and the font carries on
        // without it.
        try {
            ListOfTables.push_back(makeTable(e));
            sourceLengths_.push_back(e.length);
        } catch (const std::exception& error) {
            platform::uiServices().messageBox(QString::fromLocal8Bit(error.what()),
                                              QStringLiteral("Font format error"),
                                              platform::MbYesNo);
        }
    }
    // numTables now counts the kept tables, which is what WriteTableDirectory writes; searchRange
    // and the other fields stay as read.
    dir.numTables = static_cast<std::uint16_t>(ListOfTables.size());
}

void TrueTypeFont::LoadTables()
{
    for (const auto& table : ListOfTables) {
        TrueTypeTable* t = table.get();
        // Each cast relies on makeTable having built that class for the tag; a repeated tag leaves
        // its last table in the pointer.
        switch (t->tag()) {
            case ttfTag("head"):
                font_header = static_cast<FontHeaderClass*>(t);
                break;
            case ttfTag("hhea"):
                horizontal_header = static_cast<HorizontalHeaderClass*>(t);
                break;
            case ttfTag("OS/2"):
                windows_metrix = static_cast<OS2WindowsMetricsClass*>(t);
                break;
            case ttfTag("GSUB"):
                gsub_table = static_cast<GlyphSubstitutionClass*>(t);
                break;
            case ttfTag("loca"):
                index_to_location = static_cast<IndexToLocationClass*>(t);
                break;
            case ttfTag("name"):
                name_table = static_cast<NameTableClass*>(t);
                break;
            case ttfTag("glyf"):
                glyph_table = static_cast<GlyphTableClass*>(t);
                break;
            case ttfTag("kern"):
                kerning_table = static_cast<KerningTableClass*>(t);
                break;
            case ttfTag("cmap"):
                cmap_table = static_cast<CmapTableClass*>(t);
                break;
            case ttfTag("prep"):
                preprogram_table = static_cast<PreProgramClass*>(t);
                break;
            case ttfTag("maxp"):
                profile = static_cast<MaximumProfileClass*>(t);
                break;
            case ttfTag("post"):
                postscript = static_cast<PostScriptClass*>(t);
                break;
            case ttfTag("hmtx"):
                horizontal_metrix_table = static_cast<HorizontalMetrixClass*>(t);
                break;
            default:
                break;
        }
    }
    // 'loca' needs 'head' and 'hmtx' needs 'hhea': those two load first, so
    // a directory out of tag order still reads.
    if (font_header) font_header->Load(*this);
    if (horizontal_header) horizontal_header->Load(*this);
    for (const auto& table : ListOfTables) {
        TrueTypeTable* t = table.get();
        if (t == font_header || t == horizontal_header) continue;
        // 'loca' is read in whichever entry format 'head' gives, so 'head' must be present.
        if (t == index_to_location) {
            if (!font_header) formatError();
            index_to_location->LoadIndexToLocation(*this, font_header->font_header);
        } else if (t == cmap_table) {
            cmap_table->LoadCmapTable(*this);
        } else if (t == horizontal_metrix_table) {
            // Without 'hhea' this is 0 metrics, and widthOf then uses the OS/2 average width for
            // every glyph.
            horizontal_metrix_table->NumberOfMetrics =
                horizontal_header ? horizontal_header->horizontal_header.numberOfHMetrics : 0;
            horizontal_metrix_table->Load(*this);
        } else {
            t->Load(*this);
        }
    }
}

void TrueTypeFont::CheckTablesChecksum()
{
    if (checksum_action == ChecksumFaultAction_IgnoreChecksum) return;
    for (size_t i = 0; i < ListOfTables.size(); ++i) {
        const TrueTypeTable& t = *ListOfTables[i];
        // The directory's own length: 'prep' has been rounded up since.
        const std::uint32_t sum = CalcTableChecksum(beginfile_ptr, t.offset(), sourceLengths_[i]);
        if (sum == t.checkSum()) continue;
        // One arg() call: a tag holding "%2" must not take the numbers' places.
        const QString message =
            QStringLiteral("Table ID \"%1\" checksum error.%2 %3")
                .arg(t.TAGLINE(), QString::number(sum), QString::number(t.checkSum()));
        // ThrowException stops at the first bad table; otherwise a message is shown for each bad
        // table and checking goes on.
        if (checksum_action == ChecksumFaultAction_ThrowException) throw Error(message);
        platform::uiServices().messageBox(message, QStringLiteral("Font table checksum error"),
                                          platform::MbYesNo);
    }
}

void TrueTypeFont::AddCharacterToKeepList(std::uint16_t ch)
{
    // Duplicates are dropped, and first-seen order holds until ReorderGlyphTable sorts the list.
    if (!contains(ListOfUsedGlyphs, ch)) ListOfUsedGlyphs.push_back(ch);
}

void TrueTypeFont::setUsedGlyphs(const std::vector<int>& glyphs)
{
    ListOfUsedGlyphs.clear();
    for (int g : glyphs) {
        // Each id must fit in 16 bits, so 65536 fails; the list is already cleared, so a failure
        // leaves only the ids before it.
        if (g < 0 || g > 0xFFFF) throw Error(QStringLiteral("Format error"));
        AddCharacterToKeepList(static_cast<std::uint16_t>(g));
    }
}

QString TrueTypeFont::FamilyName() const
{
    return name_table ? name_table->get_Item(1) : QString();
}
QString TrueTypeFont::FullName() const
{
    return name_table ? name_table->get_Item(4) : QString();
}

std::uint16_t TrueTypeFont::get_Glyph(int idx) const
{
    // idx is a position in Indices, the order in which glyphs were collected, not a glyph id.
    if (idx < 0 || idx >= glyphCount()) throw Error(QStringLiteral("Glyph index out of range"));
    return Indices[idx];
}

int TrueTypeFont::get_GlyphWidth(std::uint16_t glph) const
{
    // Widths are stored in the same order as Indices; a glyph that was never collected has width
    // 0.
    const auto it = std::find(Indices.begin(), Indices.end(), glph);
    return it == Indices.end() ? 0 : GlyphWidths[it - Indices.begin()];
}

std::uint32_t TrueTypeFont::glyphLength(std::uint16_t glyph, std::uint32_t& location) const
{
    if (!index_to_location || !font_header) formatError();
    return index_to_location->GetGlyph(glyph, font_header->font_header, location);
}

int TrueTypeFont::widthOf(std::uint16_t glyph, bool empty) const
{
    // Widths are scaled to 1000 units per em; for example, advance 1024 at 2048 upem gives 500, or
    // 498 when the glyph has outlines.
    const int upem = font_header->font_header.unitsPerEm;
    const int metrics = horizontal_metrix_table ? horizontal_metrix_table->NumberOfMetrics : 0;
    // Only the first NumberOfMetrics glyphs have an advance of their own; later glyphs use the
    // OS/2 average width.
    if (glyph < metrics) {
        const int advance = horizontal_metrix_table->GetItem(glyph).advanceWidth * 1000 / upem;
        return empty ? advance : advance - 2;
    }
    const int average = windows_metrix ? windows_metrix->AvgCharWidth() : 0;
    return average * 1000 / upem;
}

void TrueTypeFont::collectGlyph(std::uint16_t glyph, int depth)
{
    // Depth-first, so a composite's components enter Indices before the composite itself.
    std::uint32_t location = 0;
    const std::uint32_t length = glyphLength(glyph, location);
    // Each glyph's components are listed once: a damaged font whose
    // composites refer to each other must not make this walk explode.
    if (length != 0 && !contains(expanded_, glyph)) {
        if (!glyph_table) throw Error(QStringLiteral("Glyph table not found"));
        expanded_.push_back(glyph);
        // Components first, also those of nested composites: a component
        // left empty would blank out part of the glyph.
        if (depth < kMaxComponentDepth)
            for (std::uint16_t c : glyph_table->CheckGlyph(*this, location, length))
                if (!contains(Indices, c)) collectGlyph(c, depth + 1);
    }
    // A glyph reached again, through a second composite or the used list, is added only once.
    if (!contains(Indices, glyph)) {
        Indices.push_back(glyph);
        GlyphWidths.push_back(widthOf(glyph, length == 0));
    }
}

void TrueTypeFont::BuildGlyphIndices()
{
    Indices.clear();
    GlyphWidths.clear();
    expanded_.clear();
    // ParseSingleGlyph refuses to add glyphs until this flag is set.
    indicesBuilt_ = true;
    // The order of ListOfUsedGlyphs decides the order of Indices, and with it GlyphWidths and
    // get_Glyph.
    for (std::uint16_t g : ListOfUsedGlyphs) collectGlyph(g, 0);
}

void TrueTypeFont::ParseSingleGlyph(std::uint16_t idx)
{
    if (!indicesBuilt_) throw Error(QStringLiteral("Glyph list not built"));
    if (!font_header) formatError();
    std::uint32_t location = 0;
    const std::uint32_t length = glyphLength(idx, location);
    if (length == 0) {
        // An empty glyph is added only for id 3, using the OS/2 average width; other empty ids are
        // ignored.
        if (idx == 3 && !contains(Indices, idx)) {
            const int average = windows_metrix ? windows_metrix->AvgCharWidth() : 0;
            Indices.push_back(idx);
            GlyphWidths.push_back(average * 1000 / font_header->font_header.unitsPerEm);
        }
        return;
    }
    if (!contains(Indices, idx)) {
        Indices.push_back(idx);
        GlyphWidths.push_back(widthOf(idx, false));
    }
}

void TrueTypeFont::ReorderGlyphTable()
{
    if (!font_header || !index_to_location) formatError();
    // Sorted so collection starts in id order.
    std::sort(ListOfUsedGlyphs.begin(), ListOfUsedGlyphs.end());
    if (!glyph_table) throw Error(QStringLiteral("Glyph table not found"));
    BuildGlyphIndices();
    std::vector<std::uint16_t> sorted = Indices;
    std::sort(sorted.begin(), sorted.end());

    const QByteArray& buf = beginfile_ptr;
    const std::uint32_t glyfOffset = glyph_table->offset();
    const std::uint32_t glyfLength = glyph_table->length();
    QByteArray data;
    std::uint32_t dataOffset = 0;
    int cursor = 0;
    // Ascending ids: every 'loca' entry up to g gets the running offset, so ids that are not kept
    // become empty. For example, with ids 0 (40 bytes) and 3 (60 bytes) kept, entries 0 to 3 get
    // 0, 40, 40, 40, and later entries get 100.
    for (std::uint16_t g : sorted) {
        std::uint32_t location = 0;
        const std::uint32_t length = glyphLength(g, location);
        for (; cursor <= g; ++cursor) index_to_location->setEntry(cursor, dataOffset);
        if (length == 0) continue;
        // Glyphs of a sound 'loca' do not overlap, so the kept ones fit in
        // the old table; more means entries that run back and forth.
        if (qint64(location) + length > glyfLength || qint64(dataOffset) + length > glyfLength)
            formatError();
        checkRange(buf, qint64(glyfOffset) + location, length);
        data.append(buf.constData() + glyfOffset + location, length);
        dataOffset += length;
    }
    // Added composites take ids from addedFirst_, which must lie within the current table; 'loca'
    // grows to hold them plus its closing entry.
    if (!added_.empty()) {
        if (addedFirst_ >= index_to_location->entryCount()) formatError();
        index_to_location->setEntryCount(addedFirst_ + int(added_.size()) + 1);
    }
    // Every remaining entry, the closing one included, points at the end of the copied data.
    for (; cursor < index_to_location->entryCount(); ++cursor)
        index_to_location->setEntry(cursor, dataOffset);
    // AppendComposites sets the added ids' entries again as it writes each glyph.
    if (!added_.empty()) AppendComposites(data);
    glyph_table->setGlyphData(data);

    const QByteArray loca = index_to_location->bytes();
    // Checksums of the rebuilt tables, taken before anything is saved.
    index_to_location->setCheckSum(CalcTableChecksum(loca, 0, loca.size()));
    glyph_table->setCheckSum(CalcTableChecksum(data, 0, data.size()));
}

void TrueTypeFont::setAddedComposites(std::vector<AddedComposite> glyphs, int first)
{
    added_ = std::move(glyphs);
    addedFirst_ = first;
    if (first < 0 || first + added_.size() > 0xFFFF) throw Error(QStringLiteral("Format error"));
    // Each component is kept so its outlines are present in the packed 'glyf'.
    for (const AddedComposite& c : added_)
        for (const AddedComposite::Component& part : c.components)
            AddCharacterToKeepList(part.glyph);
}

void TrueTypeFont::AppendComposites(QByteArray& data)
{
    // The three tables named here are rewritten for the new glyph count.
    if (!horizontal_header || !horizontal_metrix_table || !profile) formatError();
    const QByteArray& buf = beginfile_ptr;
    const std::uint32_t glyfOffset = glyph_table->offset();
    auto appendU16 = [&data](std::uint16_t v) {
        data += char(v >> 8);
        data += char(v & 0xFF);
    };
    // Composite flags: 16-bit arguments, arguments taken as x/y offsets, and more components
    // following.
    constexpr std::uint16_t kWords = 0x0001, kXYValues = 0x0002, kMore = 0x0020;
    std::vector<std::int16_t> leftBearings;
    std::uint16_t widest = 0;
    for (size_t i = 0; i < added_.size(); ++i) {
        const AddedComposite& c = added_[i];
        // Each added glyph starts where the data ends, so one with no drawable parts is empty: the
        // next entry gets the same offset.
        index_to_location->setEntry(addedFirst_ + int(i), std::uint32_t(data.size()));
        // The box of the components as placed; empty ones draw nothing.
        std::vector<AddedComposite::Component> parts;
        int xMin = 0x7FFF, yMin = 0x7FFF, xMax = -0x8000, yMax = -0x8000;
        for (const AddedComposite::Component& part : c.components) {
            std::uint32_t location = 0;
            const std::uint32_t length = glyphLength(part.glyph, location);
            // Components shorter than the 10-byte glyph header are left out and do not widen the
            // box.
            if (length < 10) continue;
            const qint64 at = qint64(glyfOffset) + location;
            checkRange(buf, at, 10);
            // Header bytes 2 to 9 hold xMin, yMin, xMax and yMax, each shifted by the part's
            // offset; for example, xMin 50 with dx 100 gives 150.
            xMin = std::min(xMin, readI16(buf, at + 2) + part.dx);
            yMin = std::min(yMin, readI16(buf, at + 4) + part.dy);
            xMax = std::max(xMax, readI16(buf, at + 6) + part.dx);
            yMax = std::max(yMax, readI16(buf, at + 8) + part.dy);
            parts.push_back(part);
        }
        widest = std::max(widest, c.advance);
        if (parts.empty()) {
            leftBearings.push_back(0);
            continue;
        }
        // For example, 40000 is written as 32767.
        auto clamped = [](int v) { return std::uint16_t(std::clamp(v, -0x8000, 0x7FFF)); };
        appendU16(0xFFFF);  // a composite
        for (int v : {xMin, yMin, xMax, yMax}) appendU16(clamped(v));
        for (size_t j = 0; j < parts.size(); ++j) {
            // Offsets as they are, not rounded to the pixel grid: the
            // components stand where they stood as glyphs of their own.
            appendU16(std::uint16_t(kWords | kXYValues | (j + 1 < parts.size() ? kMore : 0)));
            appendU16(parts[j].glyph);
            appendU16(std::uint16_t(parts[j].dx));
            appendU16(std::uint16_t(parts[j].dy));
        }
        // The added glyph's left bearing is its box's xMin.
        leftBearings.push_back(std::int16_t(clamped(xMin)));
    }
    // The glyph count after the additions; for example, addedFirst_ 200 plus 3 added glyphs gives
    // 203.
    const int count = addedFirst_ + int(added_.size());
    index_to_location->setEntry(count, std::uint32_t(data.size()));
    const QByteArray loca = index_to_location->bytes();
    index_to_location->setCheckSum(CalcTableChecksum(loca, 0, loca.size()));

    // Every glyph gets a metrics record of its own, the added ones too.
    const int metrics = horizontal_metrix_table->NumberOfMetrics;
    if (metrics == 0) formatError();
    const std::uint32_t hmtx = horizontal_metrix_table->offset();
    const std::uint32_t hmtxLength = horizontal_metrix_table->length();
    // Long records only, at 4 bytes per glyph, so 203 glyphs take 812 bytes.
    QByteArray records(4 * count, '\0');
    for (int g = 0; g < count; ++g) {
        std::uint16_t advance = 0;
        std::int16_t lsb = 0;
        if (g >= addedFirst_) {
            advance = added_[size_t(g - addedFirst_)].advance;
            lsb = leftBearings[size_t(g - addedFirst_)];
        } else {
            // Glyphs past NumberOfMetrics reuse the last advance and take their bearing from the
            // short array after the long records. For example, with 100 metrics, glyph 105 reads
            // its bearing at 400 + 10 = 410, or gets 0 past the table's end.
            const longHorMetric m = horizontal_metrix_table->GetItem(std::min(g, metrics - 1));
            advance = m.advanceWidth;
            lsb = m.lsb;
            const std::uint32_t at = 4u * std::uint32_t(metrics) + 2u * std::uint32_t(g - metrics);
            if (g >= metrics) lsb = at + 2 <= hmtxLength ? readI16(buf, hmtx + at) : 0;
        }
        writeU16(records, 4 * g, advance);
        writeU16(records, 4 * g + 2, std::uint16_t(lsb));
    }
    horizontal_metrix_table->setData(records);

    QByteArray hhea = buf.mid(horizontal_header->offset(), horizontal_header->length());
    if (hhea.size() < HorizontalHeader::kSize) formatError();
    // In 'hhea', bytes 10 and 34 hold advanceWidthMax and numberOfHMetrics; every glyph now has a
    // long record, so the metrics count equals the glyph count.
    writeU16(hhea, 10, std::max(horizontal_header->horizontal_header.advanceWidthMax, widest));
    writeU16(hhea, 34, std::uint16_t(count));
    horizontal_header->setData(hhea);

    QByteArray maxp = buf.mid(profile->offset(), profile->length());
    if (maxp.size() < 6) formatError();
    // Byte 4 holds the glyph count; the component limits at bytes 28 and 30 exist only in a
    // full-length table.
    writeU16(maxp, 4, std::uint16_t(count));
    if (maxp.size() >= MaximumProfile::kSize) {
        const MaximumProfile& p = profile->max_profile;
        size_t parts = 0;
        for (const AddedComposite& c : added_) parts = std::max(parts, c.components.size());
        writeU16(maxp, 28, std::uint16_t(std::max<size_t>(p.maxComponentElements, parts)));
        // Components that are composites themselves nest one level deeper.
        writeU16(maxp, 30, std::uint16_t(std::min(p.maxComponentDepth + 1, kMaxComponentDepth)));
    }
    profile->setData(maxp);
}

// Returns the first table with this tag, or null if there is none.
TrueTypeTable* TrueTypeFont::findTable(std::uint32_t tag) const
{
    for (const auto& t : ListOfTables)
        if (t->tag() == tag) return t.get();
    return nullptr;
}

void TrueTypeFont::WriteTableDirectory()
{
    writeU32(packed_, 0, dir.sfntversion);
    writeU16(packed_, 4, dir.numTables);
    writeU16(packed_, 6, dir.searchRange);
    writeU16(packed_, 8, dir.entrySelector);
    writeU16(packed_, 10, dir.rangeShift);
    // Entries are written in ascending tag order; stable_sort keeps duplicate tags in list order.
    std::vector<const TrueTypeTable*> byTag;
    for (const auto& t : ListOfTables) byTag.push_back(t.get());
    std::stable_sort(byTag.begin(), byTag.end(),
                     [](auto* a, auto* b) { return a->tag() < b->tag(); });
    qint64 at = 12;
    // Each StoreDescriptor returns where the next 16-byte entry goes.
    for (const TrueTypeTable* t : byTag) at = t->StoreDescriptor(packed_, at);
}

void TrueTypeFont::WriteChecksumAdjustment(std::uint32_t end)
{
    // Summed only after every table and the directory are in place, so the adjustment covers the
    // whole packed font up to `end`.
    const std::uint32_t sum = CalcTableChecksum(packed_, 0, end);
    font_header->SaveFontHeader(packed_, 0xB1B0AFBAu - sum);
}

QByteArray TrueTypeFont::PackFont()
{
    if (!font_header) formatError();
    // Tables are saved in their source offset order, not in directory order.
    std::vector<TrueTypeTable*> byOffset;
    for (const auto& t : ListOfTables) byOffset.push_back(t.get());
    // An empty table shares its offset with the table after it; it goes
    // first, as it went when it was written, so a packed font packs again
    // to the same bytes.
    std::stable_sort(byOffset.begin(), byOffset.end(), [](auto* a, auto* b) {
        return a->offset() != b->offset() ? a->offset() < b->offset() : a->length() < b->length();
    });

    // Done before saving, because 'glyf', 'loca' and possibly 'hmtx', 'hhea' and 'maxp' receive
    // new data here.
    ReorderGlyphTable();

    // Tables start right after the directory; for example, 9 tables give 12 + 144 = 156.
    const std::uint32_t directorySize = 12 + 16 * std::uint32_t(ListOfTables.size());
    packed_ = QByteArray(directorySize, '\0');
    std::uint32_t position = directorySize;
    for (TrueTypeTable* t : byOffset) {
        position = t->Save(*this, position);
        // A Save that ends off a 4-byte boundary stops the packing; 'prep' was padded to a
        // multiple of 4 when it was loaded.
        if (position % 4 != 0) throw Error(QStringLiteral("Align error"));
    }
    packed_.resize(position);
    // 'post' was cut to its header, so its old checksum no longer fits it.
    if (postscript)
        postscript->setCheckSum(
            CalcTableChecksum(packed_, postscript->offset(), postscript->length()));
    // Written after the tables, once each table's new offset and length are known.
    WriteTableDirectory();
    WriteChecksumAdjustment(position);

    // The buffer now holds the packed font at its start, as the table
    // objects describe it.
    QByteArray result = packed_;
    packed_.clear();
    // When the packed font fits, the caller's buffer is reused and its old tail bytes stay after
    // it; otherwise the buffer is replaced.
    if (result.size() <= beginfile_ptr.size())
        beginfile_ptr.replace(0, result.size(), result);
    else
        beginfile_ptr = result;
    return result;
}

}  // namespace ledgrove
