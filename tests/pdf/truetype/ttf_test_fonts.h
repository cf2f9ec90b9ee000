#pragma once

// Fonts for the subsetter tests: a small synthetic TrueType font built here
// byte by byte, real installed faces, collections made of them, and an
// independent reader of the table directory to inspect the results.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ledgrove::ttftest {

void putU16(QByteArray& b, qint64 at, std::uint16_t v);
void putU32(QByteArray& b, qint64 at, std::uint32_t v);
std::uint16_t getU16(const QByteArray& b, qint64 at);
std::uint32_t getU32(const QByteArray& b, qint64 at);

// Sum of big-endian 32-bit words, a last partial word zero-padded.
std::uint32_t wordSum(const QByteArray& b, qint64 from, qint64 length);

// A closed triangle as one simple glyph, `size` units wide; 30 bytes.
QByteArray simpleGlyph(int size);

struct Component {
    std::uint16_t glyph;
    bool wordArgs = true;
    std::uint16_t transform = 0;  // 0, 0x0008, 0x0040 or 0x0080
};
QByteArray compositeGlyph(const std::vector<Component>& components);

// Table contents by tag; build() lays them out sorted by tag, 4-aligned,
// with a correct directory, table checksums and font checksum.
struct FontBuilder {
    std::map<QByteArray, QByteArray> tables;
    QByteArray build() const;
};

// The synthetic font. Glyphs (unitsPerEm 2048, xAvgCharWidth 1000):
//   0 simple, 1 empty (advance 512), 2 simple (advance 2048),
//   3 composite of 5 and 2, 4 composite of 3 (nested), 5 simple (advance 700),
//   6..39 simple (advance 1000); glyphs 38 and 39 lie beyond numberOfHMetrics.
// Full name "Synth Regular", family "Synth". cmap (3,1) format 4: space -> 1,
// A..Z -> code - 29, a..c -> 2, 3, 0 through the glyph id array.
constexpr int kSynthGlyphs = 40;
constexpr int kSynthMetrics = 38;
struct SynthOptions {
    int locaFormat = 0;
    std::map<int, QByteArray> glyphs;  // replaces the data of these glyphs
    QString fullName = QStringLiteral("Synth Regular");
};
FontBuilder synthFont(const SynthOptions& options = {});

// The first glyph of a face that is a composite with a composite component;
// 0 when there is none.
std::uint16_t nestedComposite(const QByteArray& data);

// Offset and length of a table of the font whose offset table is at `font`.
struct TableSpan {
    qint64 offset = 0;
    qint64 length = 0;
    std::uint32_t checkSum = 0;
    qint64 record = 0;  // where its directory record is
};
std::optional<TableSpan> findTable(const QByteArray& data, const char* tag, qint64 font = 0);
std::vector<QByteArray> tableTags(const QByteArray& data, qint64 font = 0);

// The whole file of an installed face, found by family and style.
QByteArray installedFace(const QString& family, bool bold, bool italic);

// A collection file holding the given plain font files, in order.
QByteArray makeCollection(const std::vector<QByteArray>& fonts, std::uint32_t version = 0x00010000);

// Per glyph of a face, as FreeType reads it unscaled.
struct GlyphShape {
    int points = 0;
    int contours = 0;
    long advance = 0;
};
struct FaceInfo {
    long glyphCount = 0;
    std::vector<GlyphShape> glyphs;  // for the ids asked for, in order
};
// Throws Error when FreeType cannot open the face or load a glyph.
FaceInfo freeTypeFace(const QByteArray& data, int index, const std::vector<std::uint16_t>& ids);

}  // namespace ledgrove::ttftest
