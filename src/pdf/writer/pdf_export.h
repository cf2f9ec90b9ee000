#pragma once

// The PDF export filter: turns prepared report pages into one PDF 1.5 file
// and owns the whole document state the drawing code writes into.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/writer/pdf_document_types.h"
#include "pdf/writer/pdf_format.h"
#include "pdf/writer/pdf_outline.h"
#include "pdf/writer/pdf_security.h"
#include "pdf/writer/pdf_sink.h"
#include "report/export_filter.h"

namespace ledgrove {

class TView;
class TCustomMemoView;
class TCustomLineView;
class TShapeView;
class TCheckBoxView;
class TPreviewOutline;
class PdfFileSink;
class TPDFFont;
struct TReportFont;

// Options of EmitStreamObject.
enum PdfStreamOption : unsigned {
    psoOpen = 1,         // write "<<" first
    psoClose = 2,        // write ">>" after the entries
    psoFontProgram = 4,  // also state /Length1
    psoEncrypt = 8,
    psoCompress = 16,
};

class TPDFExport : public TCustomExportFilter {
public:
    TPDFExport();
    ~TPDFExport() override;

    static QString GetDescription();
    QString Description() const override { return GetDescription(); }
    int ShowModal() override;
    bool Start() override;
    void ExportObject(TReportComponent& object) override;
    void Finish() override;
    void FinishPage(TPreparedPage& page, int index) override;
    void StartPage(TPreparedPage& page, int index) override;
    // Drops the document; a target file stays as it was.
    void Cancel() override;

    // Options.
    bool Compressed = true;
    bool EmbeddedFonts = false;
    bool EmbedFontsIfProtected = true;
    bool OpenAfterExport = false;
    bool PrintOptimized = false;
    bool Outline = false;
    bool Background = false;
    bool HTMLTags = true;
    int Quality = 95;
    bool Transparency = false;
    QString Title;
    QString Author = QStringLiteral("Ledgrove");
    QString Subject = QStringLiteral("Ledgrove PDF export");
    QString Keywords;
    QString Creator;
    QString Producer;
    QByteArray UserPassword;
    QByteArray OwnerPassword;
    bool HideToolbar = false;
    bool HideMenubar = false;
    bool HideWindowUI = false;
    bool FitWindow = false;
    bool CenterWindow = false;
    bool PrintScaling = false;
    bool PdfA = false;

    TPDFEncBits ProtectionFlags() const { return FProtectionFlags; }
    // Also recomputes the permission value.
    void SetProtectionFlags(TPDFEncBits flags);

    // The options dialog; installed by the layer that has one. It copies the
    // options in, runs the dialog, copies them back and returns the modal
    // result. Without one, ShowModal keeps the options and goes on to the
    // save box.
    using DialogRunner = std::function<int(TPDFExport&)>;
    static void SetDialogRunner(DialogRunner runner);
    // The save box's initial file name, as ShowModal computes it.
    QString SaveBoxFileName() const;

    // Writing primitives and formats that need the document state.
    int ReserveObject();
    void EmitStreamObject(PdfSink& target, QByteArray data, unsigned options, int objectNumber);
    // `options` with encryption and packing as the document has them.
    unsigned DocumentStreamOptions(unsigned options) const;
    QByteArray ColorOperands(TColor color);
    QByteArray DocumentString(const QString& text, int objectNumber);
    QByteArray EncryptStringBytes(const QByteArray& s, int objectNumber);
    QByteArray EncryptStreamData(const QByteArray& data, int objectNumber);
    qint64 CurrentOffset() const;
    void SetXRefOffset(int objectNumber, qint64 offset);

    // Coordinates of the current page.
    double PdfX(double x) const { return x * 0.75 + FMarginLeft; }
    double PdfY(double y) const { return (FHeight - FMarginTop) - y * 0.75; }

    // Image registry.
    static TPDFXObjectHash HashImageStream(const QByteArray& data);
    int FindImageObject(const TPDFXObjectHash& hash) const;
    int AddImageObject(std::int32_t objId, const TPDFXObjectHash& hash);
    void ForgetImageObjects();

    // Link annotations of the current view (Rect from the per-object texts).
    void AddHyperlinkAnnot(const TView& view);
    void AddUrlAnnot(const QString& url);
    void AddUriAnnot(const QString& target);
    void AddGoToAnnot(int pageIndex, double topPixels);
    void SetAnnotRect(const QByteArray& rect) { FAnnotRect = rect; }

    // The view's frame as vector lines, over its background or image.
    void DrawFrame(const TView& view);
    void DrawFrameSide(TColor color, TFrameStyle style, double width, const PdfNumber& x1,
                       const PdfNumber& y1, const PdfNumber& x2, const PdfNumber& y2);
    static double EffectiveLineWidth(double width) { return width > 1 ? width : 0; }

    // Fonts: the index of the memo font's PDF font in FPageFonts, appended
    // when missing; the document's PDF font for it, created when missing.
    int PageFontIndex(const TReportFont& font);
    TPDFFont* FindOrCreateFont(const TReportFont& font);
    // Lists a font (a fallback font) among the page's fonts.
    void UsePageFont(PdfFontResource* font);

    // True when the page list is empty or holds index + 1.
    bool IsPageSelected(int pageIndex) const;
    // Position of a prepared page among the written page objects, or -1.
    int ExportedPagePosition(int pageIndex) const;

    // Document state (public for the drawing code).
    PdfSink* pdf = nullptr;
    bool FProtection = false;
    QByteArray FFileID;
    QByteArray FEncKey;
    QByteArray FOPass;
    QByteArray FUPass;
    std::int32_t FEncBits = 0;
    std::vector<qint64> FXRef;
    std::vector<int> FPagesRef;
    std::vector<TPDFPage> FPages;
    std::vector<std::unique_ptr<PdfFontResource>> FFonts;
    std::vector<PdfFontResource*> FPageFonts;
    std::vector<TPDFXObject> FXObjects;
    std::vector<std::int32_t> FUsedXObjects;
    std::vector<std::unique_ptr<TPDFAnnot>> FAnnots;
    PdfBuffer FPageAnnots;
    std::unique_ptr<PdfBuffer> OutStream;
    double FWidth = 0;
    double FHeight = 0;
    double FMarginLeft = 0;
    double FMarginTop = 0;
    TColor FLastColor = 0;
    QByteArray FLastColorResult = QByteArrayLiteral("0 0 0");
    TPreviewOutline* FPreviewOutline = nullptr;
    int FPagesNumber = 1;
    qint64 FStartXRef = 0;
    int FMetaFileId = 0;
    int FStructId = 0;
    int FColorProfileId = 0;
    QStringList FSubstitutedFonts;
    // One clock reading for the information dictionary and the XMP metadata.
    double FDocumentMoment = 0;

    // Per-object texts of the view being drawn.
    struct ViewBox {
        PdfNumber xL, yT, xR, yB, wPt, hPt;
    };
    ViewBox FBox;

protected:
    // Draws one view into the current page; the base computes the
    // per-object texts, records links and dispatches by kind.
    virtual void DrawView(TView& view);
    // Drawing of each kind; the base writes nothing.
    virtual void DrawMemoView(TCustomMemoView& memo);
    virtual void DrawLineView(TCustomLineView& line);
    virtual void DrawShapeView(TShapeView& shape);
    virtual void DrawCheckBoxView(TCheckBoxView& box);
    virtual void DrawViewAsImage(TView& view);
    // Archival parts (structure tree, metadata, output intent); sets the ids.
    virtual void EmitPdfAParts();

    bool HasHtmlTags(const TCustomMemoView& memo) const;

private:
    // Takes a new font into the document's list and names it.
    TPDFFont* addFont(std::unique_ptr<TPDFFont> font);
    void ResetDocument();
    void WritePageBackground(const TPreparedPage& page);
    void WritePageFrame(const TPreparedPage& page);
    void PageFrameLine(TColor color, TFrameStyle style, double width, double x1, double y1,
                       double x2, double y2);
    void EmitPageTree();
    int EmitInfoDictionary();
    int EmitEncryptionDictionary();
    int EmitOutline();
    void BuildOutlineTree(TPDFOutlineNode& parent, int& running);
    void EmitOutlineItems(TPDFOutlineNode& first);
    void EmitLinkAnnotations();
    int EmitCatalog(int outlineRoot);
    void EmitXRefAndTrailer(int catalog, int info, int encrypt);

    TPDFEncBits FProtectionFlags = kAllPdfEncBits;
    std::unique_ptr<PdfSink> FOwnedOutput;
    PdfFileSink* FFileOutput = nullptr;
    std::vector<int> FPageList;  // parsed PageNumbers while Finish writes links
    QByteArray FAnnotRect;
};

// The writer's process-wide lock, held by the text drawing around the
// shared text layout.
QMutex& pdfExportLock();

}  // namespace ledgrove
