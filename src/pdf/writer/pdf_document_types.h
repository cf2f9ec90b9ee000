#pragma once

// Records of the PDF document state that the page, link and font writers
// share.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace ledgrove {

class TPDFExport;

struct TPDFPage {
    double Height = 0;  // points
};

using TPDFXObjectHash = std::array<std::uint8_t, 16>;

struct TPDFXObject {
    std::int32_t ObjId = 0;
    TPDFXObjectHash Hash{};
};

struct TPDFAnnot {
    int Number = 0;
    QByteArray Rect;       // "left bottom right top" in points
    QByteArray Hyperlink;  // literal string of a web link; empty for a link in the document
    QByteArray Uri;        // the web link's bytes (encrypted in a protected document)
    int DestPage = -1;     // 0-based prepared page of a link in the document
    int DestY = 0;         // points from the page's bottom
};

// A font of the document as the page and document writers see it. The font
// object proper (shaping, metrics, subsetting) derives from it.
class PdfFontResource {
public:
    virtual ~PdfFontResource() = default;
    // Writes the font's objects; the Type0 object uses `Reference`.
    virtual void EmitResources(TPDFExport& document) = 0;

    QByteArray Name;     // resource name, "/F" and the index in FFonts
    int Reference = 0;   // number of the Type0 object once reserved
    bool Saved = false;  // Reference is reserved
};

}  // namespace ledgrove
