#include <QByteArray>
#include <cstdio>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "pdf/truetype/true_type_collection.h"
#include "pdf/truetype/true_type_font.h"
#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove::fuzz {

namespace {

// Glyph ids a short text keeps, one beyond any small font among them.
const std::vector<std::uint16_t> kAlphabet = {0, 1, 2, 3, 36, 68, 85, 300};

// A damaged table is reported in a message box; here it is only noted.
class QuietUiServices : public platform::UiServices {
public:
    bool checksumFault = false;
    int messageBox(const QString&, const QString& caption, int) override
    {
        if (caption == QStringLiteral("Font table checksum error")) checksumFault = true;
        return platform::MrNo;
    }
    QStringList openFileDialog(const platform::FileDialogOptions&) override { return {}; }
    QString saveFileDialog(const platform::FileDialogOptions&) override { return {}; }
    bool openUrl(const QString&) override { return false; }
    bool openFile(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void beep() override {}
};

}  // namespace

int fuzzTrueType(const std::uint8_t* data, std::size_t size)
{
    static QuietUiServices* const ui = [] {
        auto services = std::make_unique<QuietUiServices>();
        QuietUiServices* raw = services.get();
        platform::setUiServices(std::move(services));
        return raw;
    }();
    ui->checksumFault = false;
    QByteArray font(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray packed;
    try {
        TrueTypeCollection collection;
        collection.Initialize(font, font.size());
        TrueTypeFont* face = collection.LoadFont(QStringLiteral("Fuzz Sans"), false, false);
        if (!face) return 0;
        packed = collection.PackFont(face, kAlphabet);
    } catch (const Error&) {
        return 0;  // refusing a broken font is the right answer
    }

    // The packed font is whole: its checksum is right, it reads back (with
    // every table checksum right unless the source's were wrong: those are
    // carried over), and packing it again with the same glyphs gives the
    // same file.
    FUZZ_CHECK(packed.size() % 4 == 0);
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < packed.size(); i += 4)
        sum += std::uint32_t(std::uint8_t(packed[i])) << 24 |
               std::uint32_t(std::uint8_t(packed[i + 1])) << 16 |
               std::uint32_t(std::uint8_t(packed[i + 2])) << 8 | std::uint8_t(packed[i + 3]);
    FUZZ_CHECK(sum == 0xB1B0AFBAu);
    try {
        QByteArray copy = packed;
        TrueTypeFont again(copy, 0,
                           ui->checksumFault ? ChecksumFaultAction_IgnoreChecksum
                                             : ChecksumFaultAction_ThrowException);
        again.PrepareFont(TrueTypeCollection::skipList());
        for (std::uint16_t g : kAlphabet) again.AddCharacterToKeepList(g);
        FUZZ_CHECK(again.PackFont() == packed);
    } catch (const Error& e) {
        std::fprintf(stderr, "packed font does not read back: %s\n", e.what());
        FUZZ_CHECK(false);
    }
    return 0;
}

}  // namespace ledgrove::fuzz
