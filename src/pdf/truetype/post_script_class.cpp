/*
 * Reads the fixed-size 'post' header and writes it back alone as version 3.0, dropping whatever
 * followed it. Save records the new offset and length so the directory and PackFont's checksum
 * follow the cut table.
 */
#include "pdf/truetype/post_script_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void PostScriptClass::Load(TrueTypeFont& font)
{
    if (entry.length < PostScript::kSize) formatError();
    checkInBuffer(font);
    PostScript::fields(post_script, RecordReader(font.buffer(), entry.offset,
                                                 qint64(entry.offset) + PostScript::kSize));
}

std::uint32_t PostScriptClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    PostScript p = post_script;
    p.Version = 0x00030000;
    // Cleared first, so nothing left over from earlier contents of the packed buffer stays in the
    // header.
    zeroFill(font.packBuffer(), offset, qint64(offset) + PostScript::kSize);
    PostScript::fields(p,
                       RecordWriter(font.packBuffer(), offset, qint64(offset) + PostScript::kSize));
    entry.offset = offset;
    entry.length = PostScript::kSize;
    return offset + PostScript::kSize;
}

}  // namespace ledgrove
