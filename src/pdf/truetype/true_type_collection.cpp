/*
 * Opens a lone TrueType font or a 'ttcf' collection over the caller's buffer, with one
 * TrueTypeFont per member. Members are prepared lazily: LoadFont and get_Item read a member's
 * directory and tables the first time a search reaches it, and prepared_ records which ones are
 * done. Faces are matched on the full name (name id 4), with localised names going through the
 * alias table. The chosen member is then packed with the glyphs to keep.
 */
#include "pdf/truetype/true_type_collection.h"

#include "pdf/truetype/name_table_class.h"
#include "platform/error.h"

namespace ledgrove {

namespace {

// Localised face names and the English full names their fonts carry.
struct FaceAlias {
    const char16_t* asked;
    const char16_t* searched;
};
// Matched exactly against the face name as it is given.
constexpr FaceAlias kFaceAliases[] = {
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"MS Gothic"},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"MS PGothic"},
    {u"\uFF2D\uFF33 \u660E\u671D", u"MS Mincho"},
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", u"MS PMincho"},
    {u"\u30E1\u30A4\u30EA\u30AA", u"Meiryo"},
    {u"Tahoma Bold", u"Tahoma Negreta"},
};

}  // namespace

TrueTypeCollection::TrueTypeCollection() = default;
TrueTypeCollection::~TrueTypeCollection() = default;

// Built on the first call and shared by every collection.
const std::vector<std::uint32_t>& TrueTypeCollection::skipList()
{
    static const std::vector<std::uint32_t> list = {ttfTag("EBLC"), ttfTag("EBDT"), ttfTag("hdmx"),
                                                    ttfTag("VDMX"), ttfTag("DSIG")};
    return list;
}

void TrueTypeCollection::Initialize(QByteArray& FD, qint64)
{
    if (FD.size() < 4) formatError();
    const std::uint32_t signature = readU32(FD, 0);
    // 0x00010000 is the TrueType sfnt version, meaning a lone font at byte 0; checksum faults only
    // warn.
    if (signature == 0x00010000u) {
        fonts_collection.push_back(std::make_unique<TrueTypeFont>(FD, 0, ChecksumFaultAction_Warn));
    } else if (signature == ttfTag("ttcf")) {
        const std::uint32_t version = readU32(FD, 4);
        if (version != 0x00010000u && version != 0x00020000u)
            throw Error(QStringLiteral("Unknown font collection version"));
        const std::uint32_t count = readU32(FD, 8);
        // Count and offsets must lie in the data, and each offset table too.
        checkRange(FD, 12, 4 * qint64(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = readU32(FD, 12 + 4 * qint64(i));
            // Only the 12-byte offset table is checked here; its directory entries are checked
            // when the member is prepared.
            checkRange(FD, offset, 12);
            fonts_collection.push_back(
                std::make_unique<TrueTypeFont>(FD, offset, ChecksumFaultAction_Warn));
        }
    } else if (signature == ttfTag("OTTO")) {
        // CFF outlines: nothing this subsetter can pack.
    } else {
        formatError();
    }
    // One flag per member, all starting unprepared.
    prepared_.assign(fonts_collection.size(), false);
}

TrueTypeFont* TrueTypeCollection::LoadFont(const QString& faceName, bool bold, bool italic)
{
    if (fonts_collection.empty()) return nullptr;
    QString wanted = faceName;
    bool alias = false;
    for (const FaceAlias& a : kFaceAliases) {
        if (faceName == QString::fromUtf16(a.asked)) {
            wanted = QString::fromUtf16(a.searched);
            alias = true;
            break;
        }
    }
    // An aliased name is used as it is, with no Bold or Italic added.
    if (!alias) {
        if (bold) wanted += QStringLiteral(" Bold");
        if (italic) wanted += QStringLiteral(" Italic");
    }
    // Members are prepared in order only as far as the search goes, so an early match leaves later
    // ones unread.
    for (size_t i = 0; i < fonts_collection.size(); ++i) {
        TrueTypeFont* font = fonts_collection[i].get();
        if (!prepared_[i]) {
            font->PrepareFont(skipList());
            prepared_[i] = true;
        }
        if (font->FullName() == wanted) return font;
    }
    // With no match, the first member stands in, and its substitution name records both names, for
    // example "Sans Bold - Sans".
    TrueTypeFont* first = fonts_collection.front().get();
    first->setSubstitutionName(wanted + QStringLiteral(" - ") + first->FullName());
    return first;
}

QByteArray TrueTypeCollection::PackFont(TrueTypeFont* ttf,
                                        const std::vector<std::uint16_t>& UsedAlphabet,
                                        std::vector<AddedComposite> added, int first)
{
    if (!ttf) return {};
    for (std::uint16_t g : UsedAlphabet) ttf->AddCharacterToKeepList(g);
    if (!added.empty()) ttf->setAddedComposites(std::move(added), first);
    return ttf->PackFont();
}

TrueTypeFont* TrueTypeCollection::get_Item(const QString& FamilyName)
{
    for (size_t i = 0; i < fonts_collection.size(); ++i) {
        TrueTypeFont* font = fonts_collection[i].get();
        if (!prepared_[i]) {
            font->PrepareFont(skipList());
            prepared_[i] = true;
        }
        // Name id 3 is compared as a whole string; a member without a 'name' table never matches.
        if (font->Names() && font->Names()->get_Item(3) == FamilyName) return font;
    }
    throw Error(QStringLiteral("Font not found in collection"));
}

}  // namespace ledgrove
