#pragma once

// The view classes of prepared pages: visible report objects with the
// properties the exporters and the preview read.

#include <QImage>
#include <QRectF>
#include <QStringList>
#include <cstdint>

#include "report/report_component.h"
#include "report/report_font.h"
#include "report/report_frame.h"
#include "report/report_hyperlink.h"

namespace ledgrove {

enum TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
};

// Where a view appears (`TView::Visibility`).
enum TVisibilityType : std::uint8_t {
    vsPreview = 1,
    vsExport = 2,
    vsPrint = 4,
};
using TVisibilityTypes = std::uint8_t;

class TView : public TReportComponent {
public:
    // Box of what the view paints, in absolute pixels; may exceed the
    // object's box.
    virtual QRectF GetRealBounds() const;

    // Members by size, without padding: prepared pages hold many views.
    TColor Color = clNone;
    TBrushStyle BrushStyle = bsSolid;
    bool Printable = true;
    TVisibilityTypes Visibility = vsPreview | vsExport | vsPrint;
    bool FDrawAsMask = false;  // set while the view paints its mask
    TFrame Frame;
    THyperlink Hyperlink;
    QString URL;
};

enum THAlign : std::uint8_t { haLeft, haRight, haCenter, haBlock };
enum TVAlign : std::uint8_t { vaTop, vaBottom, vaCenter };

struct THighlight {
    bool Active = false;
    TColor Color = clNone;
    TReportFont Font;
};

class TCustomMemoView : public TView {
public:
    // The whole text, lines joined by line feeds.
    QString Text() const { return Memo.join(QLatin1Char('\n')); }

    QStringList Memo;
    TReportFont Font;
    double GapX = 2;
    double GapY = 1;
    double CharSpacing = 0;
    double LineSpacing = 2;
    double ParagraphGap = 0;
    int Rotation = 0;  // whole degrees
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    bool Underlines = false;
    bool RTLReading = false;
    bool WordWrap = true;
    bool WordBreak = false;
    bool Clipped = true;
    bool Wysiwyg = true;
    bool AllowHTMLTags = false;
    THighlight Highlight;
};

class TMemoView final : public TCustomMemoView {
public:
    QString ClassName() const override { return QStringLiteral("TMemoView"); }
};

class TCustomLineView : public TView {
public:
    bool ArrowStart = false;
    bool ArrowEnd = false;
    int ArrowLength = 20;
    int ArrowWidth = 5;
    bool ArrowSolid = false;
};

class TLineView final : public TCustomLineView {
public:
    QString ClassName() const override { return QStringLiteral("TLineView"); }
};

enum TShapeKind : std::uint8_t {
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle,
    skDiamond,
    skDiagonal1,
    skDiagonal2,
};

class TShapeView final : public TView {
public:
    QString ClassName() const override { return QStringLiteral("TShapeView"); }
    TShapeKind Shape = skRectangle;
    int Curve = 0;

    // Corner radius of a rounded rectangle in pixels; Curve 0 means the default.
    double CornerRadius() const { return Curve == 0 ? 7.48 : Curve * 3.74; }
};

enum TCheckStyle : std::uint8_t { csCross, csCheck, csLineCross, csPlus };
enum TUncheckStyle : std::uint8_t { usEmpty, usCross, usLineCross, usMinus };

class TCheckBoxView final : public TView {
public:
    QString ClassName() const override { return QStringLiteral("TCheckBoxView"); }
    bool Checked = true;
    TCheckStyle CheckStyle = csCheck;
    TUncheckStyle UncheckStyle = usEmpty;
    TColor CheckColor = clBlack;
};

class TPictureView final : public TView {
public:
    QString ClassName() const override { return QStringLiteral("TPictureView"); }
    QImage Picture;  // a null image is a picture without graphic
    bool Stretched = true;
    bool KeepAspectRatio = true;
    bool Center = false;
    bool Transparent = false;
    TColor TransparentColor = clWhite;
};

}  // namespace ledgrove
