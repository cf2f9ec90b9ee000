#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

// The fonts of a font file or a TrueType collection file, the lookup of the
// member that matches a face, and its packing.
class TrueTypeCollection : public TTF_Helpers {
public:
    TrueTypeCollection();
    ~TrueTypeCollection();

    // Creates a font object per member. `FD` must outlive the collection and
    // is rewritten by it. Raises "TrueType font format error" for data that
    // is not TrueType and "Unknown font collection version"; an OpenType
    // font with CFF outlines gives an empty collection.
    void Initialize(QByteArray& FD, qint64 FontDataSize);
    // The prepared member whose full name matches the face (with its style),
    // else the first member with a substitution name; none when empty.
    TrueTypeFont* LoadFont(const QString& faceName, bool bold, bool italic);
    // Packs `ttf` with every glyph of `UsedAlphabet` kept and `added` after
    // its own glyphs, from id `first` (its glyph count) on.
    QByteArray PackFont(TrueTypeFont* ttf, const std::vector<std::uint16_t>& UsedAlphabet,
                        std::vector<AddedComposite> added = {}, int first = 0);
    // The first member whose unique font identifier (name id 3) is `FamilyName`.
    TrueTypeFont* get_Item(const QString& FamilyName);

    const std::vector<std::unique_ptr<TrueTypeFont>>& FontCollection() const
    {
        return fonts_collection;
    }

    // The tables a PDF viewer does not need.
    static const std::vector<std::uint32_t>& skipList();

private:
    std::vector<std::unique_ptr<TrueTypeFont>> fonts_collection;
    std::vector<bool> prepared_;
};

}  // namespace ledgrove
