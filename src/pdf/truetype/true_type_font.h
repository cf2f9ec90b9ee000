#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/truetype/ttf_helpers.h"

namespace ledgrove {

class TrueTypeTable;
class CmapTableClass;
class FontHeaderClass;
class GlyphTableClass;
class GlyphSubstitutionClass;
class HorizontalHeaderClass;
class HorizontalMetrixClass;
class IndexToLocationClass;
class KerningTableClass;
class NameTableClass;
class PostScriptClass;
class MaximumProfileClass;
class OS2WindowsMetricsClass;
class PreProgramClass;

enum ChecksumFaultAction {
    ChecksumFaultAction_IgnoreChecksum,
    ChecksumFaultAction_ThrowException,
    ChecksumFaultAction_Warn,
};

// A glyph made for the subset from glyphs of the font, each drawn at its
// offset (font units), and its advance.
struct AddedComposite {
    struct Component {
        std::uint16_t glyph = 0;
        std::int16_t dx = 0;
        std::int16_t dy = 0;
    };
    std::vector<Component> components;
    std::uint16_t advance = 0;
};

// The offset table of a font, native byte order.
struct TableDirectory {
    std::uint32_t sfntversion = 0;
    std::uint16_t numTables = 0;
    std::uint16_t searchRange = 0;
    std::uint16_t entrySelector = 0;
    std::uint16_t rangeShift = 0;
};

// One TrueType font in a buffer (a font file, or a collection file with the
// font's offset table at `font`), and its subset: packing writes a complete
// font in which every glyph keeps its id and unused glyphs are empty.
class TrueTypeFont : public TTF_Helpers {
public:
    // `bgn` belongs to the caller and must outlive this object; reading
    // zeroes the checkSumAdjustment of 'head' in it, packing rewrites it
    // from its start with the packed font.
    TrueTypeFont(QByteArray& bgn, std::uint32_t font, ChecksumFaultAction action);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Reads the directory (dropping the tables of `skip_list`), loads the
    // tables and verifies their checksums.
    void PrepareFont(const std::vector<std::uint32_t>& skip_list);
    void AddCharacterToKeepList(std::uint16_t ch);
    // Replaces the keep list; a value outside 16 bits raises "Format error".
    void setUsedGlyphs(const std::vector<int>& glyphs);
    // Glyphs the packed font gets after its own, ids `first` on; their
    // components join the keep list. `first` is the font's glyph count.
    void setAddedComposites(std::vector<AddedComposite> glyphs, int first);
    // Packs the font (the keep list holds glyph ids) and returns the packed file.
    QByteArray PackFont();

    // Width (1/1000 em) of a glyph collected by PackFont; 0 when not collected.
    int get_GlyphWidth(std::uint16_t glph) const;
    std::uint16_t get_Glyph(int idx) const;
    int glyphCount() const { return static_cast<int>(Indices.size()); }
    // Adds one glyph with its width to the collected glyphs (not used by the
    // PDF writer).
    void ParseSingleGlyph(std::uint16_t idx);

    NameTableClass* Names() const { return name_table; }
    const std::vector<int>& Widths() const { return GlyphWidths; }
    QString SubstitutionName() const { return FSubstitutionName; }
    void setSubstitutionName(const QString& name) { FSubstitutionName = name; }
    QString FamilyName() const;  // name id 1
    QString FullName() const;    // name id 4

    const TableDirectory& directory() const { return dir; }
    const std::vector<std::unique_ptr<TrueTypeTable>>& tables() const { return ListOfTables; }
    FontHeaderClass* fontHeader() const { return font_header; }
    CmapTableClass* cmap() const { return cmap_table; }
    OS2WindowsMetricsClass* windowsMetrics() const { return windows_metrix; }

    QByteArray& buffer() { return beginfile_ptr; }
    const QByteArray& buffer() const { return beginfile_ptr; }
    // Where the tables' Save put the packed font while packing.
    QByteArray& packBuffer() { return packed_; }

    ChecksumFaultAction checksum_action;

private:
    void ReadTableDirectory(const std::vector<std::uint32_t>& skip_list);
    void LoadTables();
    void CheckTablesChecksum();
    void ReorderGlyphTable();
    void BuildGlyphIndices();
    void collectGlyph(std::uint16_t glyph, int depth);
    int widthOf(std::uint16_t glyph, bool empty) const;
    std::uint32_t glyphLength(std::uint16_t glyph, std::uint32_t& location) const;
    // The added glyphs' data, appended to 'glyf' with 'loca', 'hmtx',
    // 'hhea' and 'maxp' following.
    void AppendComposites(QByteArray& data);
    void WriteTableDirectory();
    void WriteChecksumAdjustment(std::uint32_t end);
    TrueTypeTable* findTable(std::uint32_t tag) const;

    QByteArray& beginfile_ptr;
    std::uint32_t selector_ptr;
    TableDirectory dir;
    CmapTableClass* cmap_table = nullptr;
    FontHeaderClass* font_header = nullptr;
    GlyphTableClass* glyph_table = nullptr;
    GlyphSubstitutionClass* gsub_table = nullptr;
    HorizontalHeaderClass* horizontal_header = nullptr;
    HorizontalMetrixClass* horizontal_metrix_table = nullptr;
    IndexToLocationClass* index_to_location = nullptr;
    KerningTableClass* kerning_table = nullptr;
    NameTableClass* name_table = nullptr;
    PostScriptClass* postscript = nullptr;
    MaximumProfileClass* profile = nullptr;
    OS2WindowsMetricsClass* windows_metrix = nullptr;
    PreProgramClass* preprogram_table = nullptr;
    std::vector<std::unique_ptr<TrueTypeTable>> ListOfTables;
    std::vector<std::uint32_t> sourceLengths_;  // directory lengths, parallel to ListOfTables
    std::vector<std::uint16_t> ListOfUsedGlyphs;
    std::vector<int> GlyphWidths;
    std::vector<std::uint16_t> Indices;
    std::vector<std::uint16_t> expanded_;  // composites whose components were collected
    std::vector<AddedComposite> added_;
    int addedFirst_ = 0;
    bool indicesBuilt_ = false;
    QString FSubstitutionName;
    QByteArray packed_;
};

}  // namespace ledgrove
