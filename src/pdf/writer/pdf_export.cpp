/*
 * Runs one PDF export from options to finished file. ShowModal gathers the options through an
 * installable dialog runner and a save box. Start opens the output (a device stream or a file sink
 * committed only at the end), derives the protection keys and writes the header. ExportObject and
 * DrawView then place each view on the current page. Finish writes fonts, page tree, information,
 * encryption, outline, links, catalog and cross-reference table. ReserveObject hands out object
 * numbers in order and records each one's offset in FXRef, from which the trailer's table is
 * built. ResetDocument drops all document state, so a failed or cancelled run commits no file.
 */
#include "pdf/writer/pdf_export.h"

#include "pdf/writer/pdf_pdfa.h"

#include <QTemporaryFile>
#include <QUuid>

#include "pdf/crypto/md5.h"
#include "pdf/writer/pdf_options_dialog.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/ui_services.h"
#include "report/page_list.h"
#include "report/report.h"

namespace ledgrove {

namespace {

// A function-local static shared by every instance, which starts as ShowPdfExportDialog.
// SetDialogRunner replaces it, and an empty runner makes ShowModal skip the dialog.
TPDFExport::DialogRunner& dialogRunner()
{
    static TPDFExport::DialogRunner runner = ShowPdfExportDialog;
    return runner;
}

// Gives the last two decimal digits, zero-padded: 7 gives "07" and 2024 gives "24".
QByteArray twoDigits(int v)
{
    const char t[2] = {char('0' + (v / 10) % 10), char('0' + v % 10)};
    return QByteArray(t, 2);
}

// "D:", the local date and time as YYYYMMDDHHmmSS and the local time's UTC
// offset as +HH'mm' (the metadata packet states the same moment).
QByteArray pdfDateText(platform::DateTime moment)
{
    const platform::DateParts d = platform::decodeDate(moment);
    const platform::TimeParts t = platform::decodeTime(moment);
    QByteArray year = IntText(d.year);
    // Pads the year to four digits: 987 gives "0987".
    year = QByteArray(qMax<qsizetype>(0, 4 - year.size()), '0') + year;
    // The offset is taken in seconds. For example, 19800 gives 330 minutes and "+05'30'", and
    // -18000 gives "-05'00'".
    const int offset = LocalUtcOffset(moment);
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return "D:" + year + twoDigits(d.month) + twoDigits(d.day) + twoDigits(t.hour) +
           twoDigits(t.minute) + twoDigits(t.second) + (offset < 0 ? '-' : '+') +
           twoDigits(minutes / 60) + '\'' + twoDigits(minutes % 60) + '\'';
}

// A private temporary file for a slave export, named after the report.
QString privateTemporaryPdf(const QString& reportFileName)
{
    // The report's name without its extension names the file, or "report" when none is left.
    // XXXXXX becomes unique characters. Auto-removal is off, so the returned name stays valid
    // after the QTemporaryFile object is gone.
    QString base = platform::extractFileName(reportFileName);
    const QString ext = platform::extractFileExt(base);
    base.chop(ext.size());
    if (base.isEmpty()) base = QStringLiteral("report");
    QTemporaryFile file(platform::tempFolder() + base + QStringLiteral("-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(QStringLiteral("Cannot create a temporary file in %1: %2")
                        .arg(platform::tempFolder(), file.errorString()));
    return file.fileName();
}

}  // namespace

// One mutex for the whole process, made on first use.
QMutex& pdfExportLock()
{
    static QMutex lock;
    return lock;
}

TPDFExport::TPDFExport()
{
    // Derives the permission value from the default flags, so FEncBits matches FProtectionFlags
    // before any SetProtectionFlags call.
    FEncBits = PermissionValue(FProtectionFlags);
    FilterDesc = QStringLiteral("Adobe PDF file (*.pdf)|*.pdf");
    DefaultExt = QStringLiteral(".pdf");
}

TPDFExport::~TPDFExport()
{
    ResetDocument();
}

QString TPDFExport::GetDescription()
{
    return QStringLiteral("PDF file");
}

void TPDFExport::SetProtectionFlags(TPDFEncBits flags)
{
    // Masks off bits outside kAllPdfEncBits before the permission value is recomputed.
    FProtectionFlags = flags & kAllPdfEncBits;
    FEncBits = PermissionValue(FProtectionFlags);
}

void TPDFExport::SetDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

QString TPDFExport::SaveBoxFileName() const
{
    // An explicit FileName is proposed as it stands. A slave export or a run without a report
    // proposes only FileName. Backslashes become slashes so that extractFileName also strips
    // Windows-style folders.
    if (!FileName.isEmpty() || SlaveExport || !Report) return FileName;
    QString name = Report->FileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = platform::extractFileName(name);
    // An unnamed report proposes no name rather than a bare extension.
    if (name.isEmpty()) return name;
    return platform::changeFileExt(name, DefaultExt);
}

int TPDFExport::ShowModal()
{
    if (Title.isEmpty() && Report) Title = Report->Name;
    // Writing into a Stream needs neither dialog nor file: it succeeds at once, after only the
    // title default.
    if (Stream) return 1;
    // Outline follows the live preview when there is one, else the preview options, and is on
    // without a report.
    if (!Report)
        Outline = true;
    else if (Report->Preview)
        Outline = Report->Preview->OutlineVisible();
    else
        Outline = Report->PreviewOptions.OutlineVisible;
    if (SlaveExport) OpenAfterExport = false;

    int result = 1;
    // Any dialog result other than 1 is returned as is. A slave export also stops after the
    // dialog, with no save box.
    if (dialogRunner()) result = dialogRunner()(*this);
    if (result != 1 || SlaveExport) return result;

    platform::FileDialogOptions box;
    box.title = SaveDialogTitle;
    box.fileName = SaveBoxFileName();
    box.initialFolder = DefaultPath;
    box.filter = FilterDesc;
    // The suffix goes without its dot: ".pdf" gives "pdf".
    box.defaultSuffix = DefaultExt.mid(DefaultExt.startsWith(QLatin1Char('.')) ? 1 : 0);
    box.overwritePrompt = OverwritePrompt;
    const QString chosen = platform::uiServices().saveFileDialog(box);
    // An empty choice means the save box was cancelled, which returns 2.
    if (chosen.isEmpty()) return 2;
    FileName = chosen;
    return 1;
}

bool TPDFExport::Start()
{
    if (SlaveExport && FileName.isEmpty())
        FileName = privateTemporaryPdf(Report ? Report->FileName : QString());
    // Without a file name and without a stream, Start fails before anything is reset or written.
    if (FileName.isEmpty() && !Stream) return false;
    // A bare file name with no folder goes into DefaultPath.
    if (!FileName.isEmpty() && platform::extractFilePath(FileName).isEmpty() &&
        !DefaultPath.isEmpty())
        FileName = platform::includeTrailingSeparator(DefaultPath) + FileName;

    FProtection = !OwnerPassword.isEmpty() || !UserPassword.isEmpty();
    // Archival output forces an unprotected document with embedded fonts, whatever the passwords.
    if (PdfA) {
        FProtection = false;
        EmbeddedFonts = true;
    }

    // Clears anything left from an earlier run before the new output opens.
    ResetDocument();
    if (Stream) {
        // FFileOutput stays null for a stream, so Finish neither commits nor opens a file.
        FOwnedOutput = std::make_unique<PdfDeviceSink>(*Stream);
        FFileOutput = nullptr;
    } else {
        auto file = std::make_unique<PdfFileSink>(FileName);
        FFileOutput = file.get();
        FOwnedOutput = std::move(file);
    }
    pdf = FOwnedOutput.get();

    // The file ID is the MD5 hex of a fresh braced upper-case UUID. It serves both as the
    // trailer's /ID and as input to the key computation, so it is set before the keys.
    const QByteArray guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    FFileID = Md5Hex(guid);

    if (FProtection) {
        // The owner password falls back to the user password. Under protection, EmbeddedFonts then
        // follows EmbedFontsIfProtected.
        if (OwnerPassword.isEmpty()) OwnerPassword = UserPassword;
        const PdfSecurityKeys keys =
            ComputeSecurityKeys(OwnerPassword, UserPassword, FEncBits, FFileID);
        FOPass = keys.OPass;
        FUPass = keys.UPass;
        FEncKey = keys.EncKey;
        EmbeddedFonts = EmbedFontsIfProtected;
    }
    FPreviewOutline = (Outline && Report) ? &Report->PreparedPages.Outline : nullptr;

    EmitLine(*pdf, "%PDF-1.5");
    EmitBytesLine(*pdf, QByteArray("%\xE2\xE3\xCF\xD3"));
    // The page tree's number is reserved first, so it is 1 after the reset. The catalog's /Pages
    // refers to FPagesNumber.
    FPagesNumber = ReserveObject();
    return true;
}

void TPDFExport::ExportObject(TReportComponent& object)
{
    auto* view = dynamic_cast<TView*>(&object);
    if (!view) return;
    // Components that are not views are ignored. A view is drawn when it is non-printable and
    // ExportNotPrintable is set, or when its visibility has vsExport.
    if ((ExportNotPrintable && !view->Printable) || (view->Visibility & vsExport)) DrawView(*view);
}

bool TPDFExport::HasHtmlTags(const TCustomMemoView& memo) const
{
    return memo.AllowHTMLTags && HTMLTags && memo.Text().contains(QLatin1Char('<'));
}

void TPDFExport::DrawView(TView& view)
{
    // FBox holds the per-view texts that the drawing code shares. PdfX and PdfY turn pixels into
    // points and flip y from the page top. For example, with zero margins and FHeight 842, a top
    // of 100 px gives yT = 842 - 75 = 767.
    const double l = view.AbsLeft();
    const double t = view.AbsTop();
    FBox.xL = PdfNumber(PdfX(l));
    FBox.yT = PdfNumber(PdfY(t));
    FBox.xR = PdfNumber(PdfX(l + view.Width));
    FBox.yB = PdfNumber(PdfY(t + view.Height));
    FBox.wPt = PdfNumber(view.Width * 0.75);
    FBox.hPt = PdfNumber(view.Height * 0.75);
    // The link rectangle only for views that have a link.
    if (!view.Hyperlink.Value.isEmpty() || !view.URL.isEmpty()) {
        FAnnotRect.clear();
        for (const PdfNumber* n : {&FBox.xL, &FBox.yB, &FBox.xR, &FBox.yT}) {
            if (!FAnnotRect.isEmpty()) FAnnotRect += ' ';
            FAnnotRect.append(n->view());
        }
        if (!view.Hyperlink.Value.isEmpty())
            AddHyperlinkAnnot(view);
        else
            AddUrlAnnot(view.URL);
    }

    if (auto* memo = dynamic_cast<TCustomMemoView*>(&view)) {
        // Only memos with a solid or clear brush and no HTML tags go to DrawMemoView. Other memos
        // fall through to the kind chain below.
        if ((memo->BrushStyle == bsSolid || memo->BrushStyle == bsClear) && !HasHtmlTags(*memo)) {
            DrawMemoView(*memo);
            return;
        }
    }
    if (auto* line = dynamic_cast<TCustomLineView*>(&view))
        DrawLineView(*line);
    else if (auto* shape = dynamic_cast<TShapeView*>(&view))
        DrawShapeView(*shape);
    else if (auto* box = dynamic_cast<TCheckBoxView*>(&view))
        DrawCheckBoxView(*box);
    else if (!(view.Name == QLatin1String("_pagebackground") && !Background) && view.Height > 0 &&
             view.Width > 0)
        DrawViewAsImage(view);
}

void TPDFExport::Finish()
{
    // Without an open output (Start not run or failed) Finish does nothing.
    if (!pdf) return;
    try {
        FPageList = ParsePageNumbers(PageNumbers, Report ? Report->PreparedPages.Count() : 0);
        // Fonts are written before the page tree. The clock is read once before the archival parts
        // and the information dictionary, so both state the same moment. The catalog comes last
        // because it refers to the outline root and the archival ids.
        for (const auto& font : FFonts) font->EmitResources(*this);
        EmitPageTree();
        FDocumentMoment = platform::now();
        if (PdfA) EmitPdfAParts();
        const int info = EmitInfoDictionary();
        const int encrypt = FProtection ? EmitEncryptionDictionary() : 0;
        const int outlineRoot = Outline ? EmitOutline() : 0;
        EmitLinkAnnotations();
        const int catalog = EmitCatalog(outlineRoot);
        EmitXRefAndTrailer(catalog, info, encrypt);
        if (FFileOutput) FFileOutput->commit();
    } catch (...) {
        // Without a commit the target file stays as it was.
        ResetDocument();
        throw;
    }
    // Taken before the reset, which nulls FFileOutput.
    const bool wroteFile = FFileOutput != nullptr;
    ResetDocument();
    if (OpenAfterExport && wroteFile) platform::uiServices().openFile(FileName);
}

void TPDFExport::Cancel()
{
    // Without a commit the target file is never replaced.
    ResetDocument();
}

void TPDFExport::ResetDocument()
{
    // Clears all document state. pdf and FFileOutput are nulled before FOwnedOutput destroys the
    // sink, so no dangling pointer stays. An uncommitted file is left as it was.
    FFonts.clear();
    FPageFonts.clear();
    FPages.clear();
    FXRef.clear();
    FPagesRef.clear();
    FAnnots.clear();
    FPageAnnots.bytes.clear();
    FXObjects.clear();
    FUsedXObjects.clear();
    FPageList.clear();
    OutStream.reset();
    FPreviewOutline = nullptr;
    FMetaFileId = FStructId = FColorProfileId = 0;
    pdf = nullptr;
    FFileOutput = nullptr;
    FOwnedOutput.reset();
}

int TPDFExport::ReserveObject()
{
    // Records the current position as the new object's offset. The returned number is FXRef's
    // size, so object n is FXRef[n - 1].
    FXRef.push_back(pdf->position());
    if (FXRef.size() > 8388607)  // object numbers keep to the three bytes of the object key
        throw Error(QStringLiteral("The PDF document has too many objects"));
    return int(FXRef.size());
}

qint64 TPDFExport::CurrentOffset() const
{
    return pdf->position();
}

void TPDFExport::SetXRefOffset(int objectNumber, qint64 offset)
{
    // Only numbers already handed out by ReserveObject are accepted; others throw.
    if (objectNumber < 1 || size_t(objectNumber) > FXRef.size())
        throw Error(QStringLiteral("PDF object %1 was never reserved").arg(objectNumber));
    FXRef[size_t(objectNumber) - 1] = offset;
}

void TPDFExport::EmitStreamObject(PdfSink& target, QByteArray data, unsigned options,
                                  int objectNumber)
{
    // Without psoOpen the caller has already opened the dictionary. /Length counts the bytes after
    // compression, measured before encryption, while /Length1 gives the unpacked size. A newline
    // ends the data before endstream.
    if (options & psoOpen) EmitText(target, "<<");
    const qsizetype unpacked = data.size();
    if (options & psoCompress) data = DeflateStream(data, 1);
    QByteArray entries = "/Length " + IntText(data.size());
    if (options & psoFontProgram) entries += "/Length1 " + IntText(unpacked);
    if (options & psoCompress) entries += "/Filter/FlateDecode";
    if (options & psoClose) entries += ">>";
    EmitLine(target, entries);
    EmitLine(target, "stream");
    if (options & psoEncrypt) data = EncryptBytes(FEncKey, objectNumber, data);
    EmitBytes(target, data);
    target.write("\n", 1);
    EmitLine(target, "endstream");
    EmitLine(target, "endobj");
}

unsigned TPDFExport::DocumentStreamOptions(unsigned options) const
{
    if (FProtection) options |= psoEncrypt;
    if (Compressed) options |= psoCompress;
    return options;
}

QByteArray TPDFExport::ColorOperands(TColor color)
{
    // Black and white skip the one-entry cache. The cache starts with colour 0 and "0 0 0", which
    // agree.
    if (color == 0) return QByteArrayLiteral("0 0 0");
    if (color == 0xFFFFFF) return QByteArrayLiteral("1 1 1");
    if (color == FLastColor) return FLastColorResult;
    FLastColorResult = RgbOperands(colorToRGB(color));
    FLastColor = color;
    return FLastColorResult;
}

QByteArray TPDFExport::EncryptStringBytes(const QByteArray& s, int objectNumber)
{
    return EscapeLiteralBytes(EncryptBytes(FEncKey, objectNumber, s));
}

QByteArray TPDFExport::EncryptStreamData(const QByteArray& data, int objectNumber)
{
    return EncryptBytes(FEncKey, objectNumber, data);
}

QByteArray TPDFExport::DocumentString(const QString& text, int objectNumber)
{
    // Without protection, strings go as UTF-16 hex. With protection, the UTF-16 bytes are
    // encrypted with the object's number and written as an escaped literal string.
    if (!FProtection) return '<' + UnicodeHexText(text) + '>';
    return '(' + EncryptStringBytes(UnicodeBytes(text), objectNumber) + ')';
}

int TPDFExport::EmitInfoDictionary()
{
    const int i = ReserveObject();
    EmitLine(*pdf, ObjectHeaderText(i));
    EmitLine(*pdf, "<<");
    EmitBytesLine(*pdf, "/Title " + DocumentString(Title, i));
    EmitBytesLine(*pdf, "/Author " + DocumentString(Author, i));
    EmitBytesLine(*pdf, "/Subject " + DocumentString(Subject, i));
    EmitBytesLine(*pdf, "/Keywords " + DocumentString(Keywords, i));
    EmitBytesLine(*pdf, "/Creator " + DocumentString(Creator, i));
    EmitBytesLine(*pdf, "/Producer " + DocumentString(Producer, i));
    const QByteArray date = pdfDateText(FDocumentMoment);
    // Under protection the dates are encrypted like every other string of the object. Otherwise
    // they go as plain literal strings.
    if (FProtection) {
        const QByteArray d = DocumentString(QString::fromLatin1(date), i);
        EmitBytesLine(*pdf, "/CreationDate " + d);
        EmitBytesLine(*pdf, "/ModDate " + d);
    } else {
        EmitLine(*pdf, "/CreationDate (" + date + ')');
        EmitLine(*pdf, "/ModDate (" + date + ')');
    }
    EmitLine(*pdf, ">>");
    EmitLine(*pdf, "endobj");
    return i;
}

int TPDFExport::EmitEncryptionDictionary()
{
    // The standard handler's entries: V 2, R 3, a 128-bit key, the permission value, and the O and
    // U strings computed in Start.
    const int e = ReserveObject();
    EmitLine(*pdf, ObjectHeaderText(e));
    EmitLine(*pdf, "<<");
    EmitLine(*pdf, "/Filter /Standard");
    EmitLine(*pdf, "/V 2");
    EmitLine(*pdf, "/R 3");
    EmitLine(*pdf, "/Length 128");
    EmitLine(*pdf, "/P " + IntText(FEncBits));
    EmitBytesLine(*pdf, "/O (" + EscapeLiteralBytes(FOPass) + ')');
    EmitBytesLine(*pdf, "/U (" + EscapeLiteralBytes(FUPass) + ')');
    EmitLine(*pdf, ">>");
    EmitLine(*pdf, "endobj");
    return e;
}

int TPDFExport::EmitCatalog(int outlineRoot)
{
    const int c = ReserveObject();
    EmitLine(*pdf, ObjectHeaderText(c));
    EmitLine(*pdf, "<<");
    EmitLine(*pdf, "/Type /Catalog");
    EmitLine(*pdf, "/Version /1.5");
    // No /MarkInfo: nothing on the pages is tagged, and readers that trust
    // the flag would look for a structure that is not there.
    EmitLine(*pdf, "/Pages " + ObjectRefText(FPagesNumber));
    EmitLine(*pdf, Outline ? "/PageMode /UseOutlines" : "/PageMode /UseNone");
    if (Outline && outlineRoot > 0) EmitLine(*pdf, "/Outlines " + ObjectRefText(outlineRoot));
    // Archival entries only for parts that were actually written.
    if (PdfA && FMetaFileId > 0) EmitLine(*pdf, "/Metadata " + ObjectRefText(FMetaFileId));
    if (PdfA && FColorProfileId > 0)
        EmitLine(*pdf, "/OutputIntents [ " + ObjectRefText(FColorProfileId) + " ]");
    if (PdfA && FStructId > 0) EmitLine(*pdf, "/StructTreeRoot " + ObjectRefText(FStructId));
    EmitLine(*pdf, "/ViewerPreferences <<");
    if (!Title.isEmpty()) EmitLine(*pdf, "/DisplayDocTitle true");
    if (HideToolbar) EmitLine(*pdf, "/HideToolbar true");
    if (HideMenubar) EmitLine(*pdf, "/HideMenubar true");
    if (HideWindowUI) EmitLine(*pdf, "/HideWindowUI true");
    if (FitWindow) EmitLine(*pdf, "/FitWindow true");
    if (CenterWindow) EmitLine(*pdf, "/CenterWindow true");
    if (!PrintScaling) EmitLine(*pdf, "/PrintScaling false");
    EmitLine(*pdf, ">>");
    EmitLine(*pdf, ">>");
    EmitLine(*pdf, "endobj");
    return c;
}

void TPDFExport::EmitXRefAndTrailer(int catalog, int info, int encrypt)
{
    // startxref points at the table's first byte. The buffer reserves about 20 bytes per entry
    // plus room for the trailer.
    FStartXRef = pdf->position();
    const qint64 n = qint64(FXRef.size());
    PdfBuffer table;
    table.bytes.reserve(qsizetype(n + 2) * 20 + 64);
    EmitLine(table, "xref");
    EmitLine(table, "0 " + IntText(n + 1));
    // Entry 0 is the head of the free list with generation 65535. Each reserved object follows as
    // in use with generation 0, in number order, so /Size is n + 1.
    EmitLine(table, "0000000000 65535 f");
    for (qint64 offset : FXRef) EmitLine(table, XRefOffsetText(offset) + " 00000 n");
    EmitLine(table, "trailer");
    EmitLine(table, "<<");
    EmitLine(table, "/Size " + IntText(n + 1));
    EmitLine(table, "/Root " + ObjectRefText(catalog));
    EmitLine(table, "/Info " + ObjectRefText(info));
    EmitLine(table, "/ID [<" + FFileID + "><" + FFileID + ">]");
    if (encrypt > 0) EmitLine(table, "/Encrypt " + ObjectRefText(encrypt));
    EmitLine(table, ">>");
    EmitLine(table, "startxref");
    EmitLine(table, IntText(FStartXRef));
    EmitLine(table, "%%EOF");
    pdf->write(table.bytes);
}

}  // namespace ledgrove
