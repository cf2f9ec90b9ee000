#include "report/report_color.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace ledgrove {

namespace {

struct SystemColor {
    TColor fallback;  // without a palette, 0x00BBGGRR
    int role;         // QPalette::ColorRole, or -1
    bool disabled;
};

// Indexes 0..30: the system colour ids the report templates store.
constexpr std::array<SystemColor, 31> kSystemColors{{
    {rgbColor(200, 200, 200), QPalette::Button, false},           // scroll bar
    {rgbColor(0, 0, 0), -1, false},                               // background (desktop)
    {rgbColor(153, 180, 209), QPalette::Highlight, false},        // active caption
    {rgbColor(191, 205, 219), QPalette::Mid, false},              // inactive caption
    {rgbColor(240, 240, 240), QPalette::Window, false},           // menu
    {rgbColor(255, 255, 255), QPalette::Base, false},             // window
    {rgbColor(100, 100, 100), QPalette::Shadow, false},           // window frame
    {rgbColor(0, 0, 0), QPalette::WindowText, false},             // menu text
    {rgbColor(0, 0, 0), QPalette::Text, false},                   // window text
    {rgbColor(0, 0, 0), QPalette::HighlightedText, false},        // caption text
    {rgbColor(180, 180, 180), QPalette::Mid, false},              // active border
    {rgbColor(244, 247, 252), QPalette::Midlight, false},         // inactive border
    {rgbColor(171, 171, 171), QPalette::Dark, false},             // app workspace
    {rgbColor(0, 120, 215), QPalette::Highlight, false},          // highlight
    {rgbColor(255, 255, 255), QPalette::HighlightedText, false},  // highlight text
    {rgbColor(240, 240, 240), QPalette::Button, false},           // button face
    {rgbColor(160, 160, 160), QPalette::Dark, false},             // button shadow
    {rgbColor(109, 109, 109), QPalette::Text, true},              // grey text
    {rgbColor(0, 0, 0), QPalette::ButtonText, false},             // button text
    {rgbColor(0, 0, 0), QPalette::WindowText, true},              // inactive caption text
    {rgbColor(255, 255, 255), QPalette::Light, false},            // 3D highlight
    {rgbColor(105, 105, 105), QPalette::Shadow, false},           // 3D dark shadow
    {rgbColor(227, 227, 227), QPalette::Midlight, false},         // 3D light
    {rgbColor(0, 0, 0), QPalette::ToolTipText, false},            // info text
    {rgbColor(255, 255, 225), QPalette::ToolTipBase, false},      // info background
    {rgbColor(0, 0, 0), -1, false},                               // unused
    {rgbColor(0, 102, 204), QPalette::Link, false},               // hot light
    {rgbColor(185, 209, 234), QPalette::Highlight, false},        // gradient active caption
    {rgbColor(215, 228, 242), QPalette::Mid, false},              // gradient inactive caption
    {rgbColor(0, 120, 215), QPalette::Highlight, false},          // menu highlight
    {rgbColor(240, 240, 240), QPalette::Window, false},           // menu bar
}};

}  // namespace

bool isSystemColor(TColor c)
{
    return (c & 0xFF000000u) == clSystemColor;
}

TColor colorToRGB(TColor c)
{
    if (!isSystemColor(c)) return c & 0x00FFFFFFu;
    const std::uint32_t index = c & 0xFFu;
    if (index >= kSystemColors.size()) return 0;
    const SystemColor& sc = kSystemColors[index];
    if (sc.role >= 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QColor q = QGuiApplication::palette().color(
            sc.disabled ? QPalette::Disabled : QPalette::Active, QPalette::ColorRole(sc.role));
        return rgbColor(q.red(), q.green(), q.blue());
    }
    return sc.fallback;
}

}  // namespace ledgrove
