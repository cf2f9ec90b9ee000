#include "pdf/truetype/pre_program_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void PreProgramClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    const std::uint32_t rounded = roundUp4(entry.length);
    if (rounded < entry.length) formatError();
    // The padding is taken as zeros, whatever the buffer holds after the table.
    pre_program = font.buffer().mid(entry.offset, entry.length);
    pre_program.append(QByteArray(rounded - entry.length, '\0'));
    entry.length = rounded;
}

std::uint32_t PreProgramClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    copyBytes(pre_program, 0, font.packBuffer(), offset, pre_program.size());
    entry.offset = offset;
    return offset + static_cast<std::uint32_t>(pre_program.size());
}

}  // namespace ledgrove
