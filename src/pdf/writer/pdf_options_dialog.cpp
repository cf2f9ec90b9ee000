/*
 * Builds a tabbed Qt dialog for the options of a TPDFExport: page range, output settings, document
 * information, passwords with permissions, and viewer preferences. RunPdfExportDialog loads the
 * filter into the widgets, hands the dialog to a caller-given function that shows it, and saves
 * the widgets back only when that function returns MrOk. ShowPdfExportDialog supplies exec as that
 * function when windows can be shown. SaveOptions can throw Error for a password outside Latin-1
 * or a quality that is not an integer. Ticking PDF/A disables the security groups and shows a
 * note, and an event filter limits the characters typed into the page list.
 */
#include "pdf/writer/pdf_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pdf/writer/pdf_export.h"
#include "platform/dialog_size.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

// Its text is set later in FormCreate, like every caption in the dialog.
QCheckBox* checkBox(QWidget* parent, bool checked)
{
    auto* box = new QCheckBox(parent);
    box->setChecked(checked);
    return box;
}

// A page with one group box filling it.
QGroupBox* pageGroup(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    layout->addWidget(group);
    layout->addStretch();
    return group;
}

// Passwords are single bytes in the document; a character that has none
// would lock the user out of the file.
bool isLatin1(const QString& text)
{
    // Compares code units: "é" (0xE9) passes, while "€" (0x20AC) and either half of a surrogate
    // pair fail.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Throws Error for any text that isLatin1 refuses, so toLatin1 only sees characters it maps one to
// one.
QByteArray passwordBytes(const QString& text)
{
    if (!isLatin1(text))
        throw Error(QStringLiteral("A PDF password can hold only Latin-1 characters"));
    return text.toLatin1();
}

// Each byte becomes the character with the same code, the reverse of passwordBytes.
QString passwordText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

}  // namespace

// Builds the four tabs in the order Export, Information, Security, Viewer. It then gives them
// their texts in FormCreate, matches the security groups to the unticked PDF/A box and fixes the
// size.
TPDFExportDialog::TPDFExportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setUsesScrollButtons(false);
    OkB = new QPushButton(this);
    // Being the default button, it lets Enter in an edit accept the dialog.
    OkB->setDefault(true);
    CancelB = new QPushButton(this);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkB);
    buttons->addWidget(CancelB);
    main->addLayout(buttons);

    // Export page.
    ExportPage = new QWidget;
    auto* exportLayout = new QVBoxLayout(ExportPage);
    GroupPageRange = new QGroupBox(ExportPage);
    AllRB = new QRadioButton(GroupPageRange);
    // Radio buttons that share the group box as parent exclude each other, so All starts selected.
    AllRB->setChecked(true);
    CurPageRB = new QRadioButton(GroupPageRange);
    PageNumbersRB = new QRadioButton(GroupPageRange);
    PageNumbersE = new QLineEdit(GroupPageRange);
    DescrL = new QLabel(GroupPageRange);
    DescrL->setWordWrap(true);
    auto* range = new QGridLayout(GroupPageRange);
    range->addWidget(AllRB, 0, 0, 1, 2);
    range->addWidget(CurPageRB, 1, 0, 1, 2);
    range->addWidget(PageNumbersRB, 2, 0);
    range->addWidget(PageNumbersE, 2, 1);
    range->addWidget(DescrL, 3, 0, 1, 2);
    exportLayout->addWidget(GroupPageRange);

    GroupQuality = new QGroupBox(ExportPage);
    PDFACB = checkBox(GroupQuality, false);
    EmbeddedCB = checkBox(GroupQuality, true);
    BackgrCB = checkBox(GroupQuality, true);
    PrintOptCB = checkBox(GroupQuality, false);
    OutlineCB = checkBox(GroupQuality, true);
    TransparentCB = checkBox(GroupQuality, false);
    TransparentCB->setText(QStringLiteral("Transparency"));
    Label2 = new QLabel(QStringLiteral("JPEG Quality"), GroupQuality);
    // The text is parsed as an integer only in SaveOptions.
    Quality = new QLineEdit(QStringLiteral("100"), GroupQuality);
    Label2->setBuddy(Quality);
    auto* settings = new QGridLayout(GroupQuality);
    settings->addWidget(PDFACB, 0, 0);
    settings->addWidget(EmbeddedCB, 0, 1);
    settings->addWidget(BackgrCB, 1, 0);
    settings->addWidget(PrintOptCB, 1, 1);
    settings->addWidget(OutlineCB, 2, 0);
    settings->addWidget(TransparentCB, 2, 1);
    settings->addWidget(Label2, 3, 0);
    settings->addWidget(Quality, 3, 1);
    exportLayout->addWidget(GroupQuality);
    OpenCB = checkBox(ExportPage, true);
    exportLayout->addWidget(OpenCB);
    exportLayout->addStretch();
    PageControl1->addTab(ExportPage, QString());

    // Information page.
    InfoPage = new QWidget;
    DocInfoGB = pageGroup(InfoPage);
    auto* info = new QGridLayout(DocInfoGB);
    // Each call puts a label and its edit on a new row after the existing ones, with the label as
    // the edit's buddy for its shortcut.
    const auto pair = [&](QLabel*& label, QLineEdit*& edit) {
        const int row = info->rowCount();
        label = new QLabel(DocInfoGB);
        edit = new QLineEdit(DocInfoGB);
        label->setBuddy(edit);
        info->addWidget(label, row, 0);
        info->addWidget(edit, row, 1);
    };
    pair(TitleL, TitleE);
    pair(AuthorL, AuthorE);
    pair(SubjectL, SubjectE);
    pair(KeywordsL, KeywordsE);
    pair(CreatorL, CreatorE);
    pair(ProducerL, ProducerE);
    PageControl1->addTab(InfoPage, QString());

    // Security page.
    SecurityPage = new QWidget;
    auto* security = new QVBoxLayout(SecurityPage);
    SecGB = new QGroupBox(SecurityPage);
    auto* passwords = new QGridLayout(SecGB);
    OwnPassL = new QLabel(SecGB);
    OwnPassE = new QLineEdit(SecGB);
    UserPassL = new QLabel(SecGB);
    UserPassE = new QLineEdit(SecGB);
    // Password echo mode hides what is typed.
    for (QLineEdit* edit : {OwnPassE, UserPassE}) edit->setEchoMode(QLineEdit::Password);
    OwnPassL->setBuddy(OwnPassE);
    UserPassL->setBuddy(UserPassE);
    passwords->addWidget(OwnPassL, 0, 0);
    passwords->addWidget(OwnPassE, 0, 1);
    passwords->addWidget(UserPassL, 1, 0);
    passwords->addWidget(UserPassE, 1, 1);
    security->addWidget(SecGB);
    PermGB = new QGroupBox(SecurityPage);
    auto* permissions = new QVBoxLayout(PermGB);
    PrintCB = checkBox(PermGB, true);
    ModCB = checkBox(PermGB, true);
    CopyCB = checkBox(PermGB, true);
    AnnotCB = checkBox(PermGB, true);
    for (QCheckBox* box : {PrintCB, ModCB, CopyCB, AnnotCB}) permissions->addWidget(box);
    security->addWidget(PermGB);
    PdfANoteL = new QLabel(SecurityPage);
    PdfANoteL->setWordWrap(true);
    // Its room is kept while it is hidden, so the fixed size holds it.
    QSizePolicy notePolicy = PdfANoteL->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    PdfANoteL->setSizePolicy(notePolicy);
    security->addWidget(PdfANoteL);
    security->addStretch();
    PageControl1->addTab(SecurityPage, QString());

    // Viewer page.
    ViewerPage = new QWidget;
    ViewerGB = pageGroup(ViewerPage);
    auto* viewer = new QVBoxLayout(ViewerGB);
    HideToolbarCB = checkBox(ViewerGB, false);
    HideMenubarCB = checkBox(ViewerGB, false);
    HideWindowUICB = checkBox(ViewerGB, false);
    FitWindowCB = checkBox(ViewerGB, false);
    CenterWindowCB = checkBox(ViewerGB, false);
    PrintScalingCB = checkBox(ViewerGB, false);
    for (QCheckBox* box : {HideToolbarCB, HideMenubarCB, HideWindowUICB, FitWindowCB,
                           CenterWindowCB, PrintScalingCB})
        viewer->addWidget(box);
    PageControl1->addTab(ViewerPage, QString());

    // Like the edit's change event: also a pasted or assigned text selects
    // the page list.
    connect(PageNumbersE, &QLineEdit::textChanged, this, [this] { PageNumbersEChange(); });
    // Keys reach eventFilter before the edit sees them.
    PageNumbersE->installEventFilter(this);
    connect(PDFACB, &QCheckBox::toggled, this, [this] { PDFACBChange(); });

    FormCreate();
    // toggled is emitted only on a change, so the starting state is applied by hand here; when
    // LoadOptions ticks the box later, the signal fires.
    PDFACBChange();
    platform::fixDialogSize(*this, QSize(294, 342));
}

// Sets every caption once the widgets exist, finding each tab's index by its page with indexOf.
void TPDFExportDialog::FormCreate()
{
    setWindowTitle(QStringLiteral("Export to PDF"));
    OkB->setText(QStringLiteral("OK"));
    CancelB->setText(QStringLiteral("Cancel"));
    GroupPageRange->setTitle(QStringLiteral("Page range"));
    AllRB->setText(QStringLiteral("All"));
    CurPageRB->setText(QStringLiteral("Current page"));
    PageNumbersRB->setText(QStringLiteral("Pages:"));
    DescrL->setText(
        QStringLiteral("Enter page numbers and/or page ranges, separated by commas. "
                       "For example, 1,3,5-12"));
    GroupQuality->setTitle(QStringLiteral("Export settings"));
    PDFACB->setText(QStringLiteral("PDF/A"));
    EmbeddedCB->setText(QStringLiteral("Embedded fonts"));
    PrintOptCB->setText(QStringLiteral("Print optimized"));
    OutlineCB->setText(QStringLiteral("Outline"));
    BackgrCB->setText(QStringLiteral("Background"));
    OpenCB->setText(QStringLiteral("Open after export"));
    PageControl1->setTabText(PageControl1->indexOf(ExportPage), QStringLiteral("Export"));
    DocInfoGB->setTitle(QStringLiteral("Document information"));
    PageControl1->setTabText(PageControl1->indexOf(InfoPage), QStringLiteral("Information"));
    TitleL->setText(QStringLiteral("Title"));
    AuthorL->setText(QStringLiteral("Author"));
    SubjectL->setText(QStringLiteral("Subject"));
    KeywordsL->setText(QStringLiteral("Keywords"));
    CreatorL->setText(QStringLiteral("Creator"));
    ProducerL->setText(QStringLiteral("Producer"));
    PageControl1->setTabText(PageControl1->indexOf(SecurityPage), QStringLiteral("Security"));
    SecGB->setTitle(QStringLiteral("Authentification"));
    PermGB->setTitle(QStringLiteral("Permissions"));
    OwnPassL->setText(QStringLiteral("Owner password"));
    UserPassL->setText(QStringLiteral("User password"));
    PrintCB->setText(QStringLiteral("Print the document"));
    ModCB->setText(QStringLiteral("Modify the document"));
    CopyCB->setText(QStringLiteral("Copy of text and graphics"));
    AnnotCB->setText(QStringLiteral("Add or modify text annotations"));
    PdfANoteL->setText(
        QStringLiteral("Archival (PDF/A) files cannot be encrypted: the passwords and "
                       "permissions are not used while PDF/A is ticked."));
    PageControl1->setTabText(PageControl1->indexOf(ViewerPage), QStringLiteral("Viewer"));
    ViewerGB->setTitle(QStringLiteral("Viewer preferences"));
    HideToolbarCB->setText(QStringLiteral("Hide toolbar"));
    HideMenubarCB->setText(QStringLiteral("Hide menubar"));
    HideWindowUICB->setText(QStringLiteral("Hide window user interface"));
    FitWindowCB->setText(QStringLiteral("Fit window"));
    CenterWindowCB->setText(QStringLiteral("Center window"));
    PrintScalingCB->setText(QStringLiteral("Print scaling"));
    // Right-to-left mirroring comes with the layouts.
}

// Runs on every text change, including the setText in LoadOptions, so a loaded page list selects
// Pages.
void TPDFExportDialog::PageNumbersEChange()
{
    PageNumbersRB->setChecked(true);
}

// The groups are only disabled: their contents stay, and SaveOptions still reads them.
void TPDFExportDialog::PDFACBChange()
{
    const bool archival = PDFACB->isChecked();
    SecGB->setEnabled(!archival);
    PermGB->setEnabled(!archival);
    PdfANoteL->setVisible(archival);
}

// Returning true swallows the key. "5" or "-" pass and "a" is dropped. Backspace (0x08), delete
// (0x7F) and keys without text, such as arrows, pass. Text pasted with Ctrl+V or set by code is
// not checked here.
bool TPDFExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Typed characters of the page list: digits, comma and hyphen only.
    // Shortcuts (paste among them) and control keys pass.
    if (watched == PageNumbersE && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            for (QChar c : key->text()) {
                const char16_t u = c.unicode();
                const bool allowed = (u >= u'0' && u <= u'9') || u == u',' || u == u'-';
                // Only printable characters are judged; codes below 0x20 and 0x7F are control keys
                // and pass.
                if (u >= 0x20 && u != 0x7F && !allowed) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the filter into the widgets. The page range moves to Pages only for a non-empty list,
// since filter.CurPage is not read.
void TPDFExportDialog::LoadOptions(const TPDFExport& filter)
{
    OpenCB->setChecked(filter.OpenAfterExport);
    PDFACB->setChecked(filter.PdfA);
    EmbeddedCB->setChecked(filter.EmbeddedFonts);
    PrintOptCB->setChecked(filter.PrintOptimized);
    OutlineCB->setChecked(filter.Outline);
    // An outline that is off loads unticked and disabled, so SaveOptions writes it off again.
    OutlineCB->setEnabled(filter.Outline);
    BackgrCB->setChecked(filter.Background);
    Quality->setText(QString::number(filter.Quality));
    if (!filter.PageNumbers.isEmpty()) {
        // setText also fires textChanged, which ticks Pages as well.
        PageNumbersE->setText(filter.PageNumbers);
        PageNumbersRB->setChecked(true);
    }
    OwnPassE->setText(passwordText(filter.OwnerPassword));
    UserPassE->setText(passwordText(filter.UserPassword));
    // Each permission box mirrors one bit of the protection mask.
    const TPDFEncBits flags = filter.ProtectionFlags();
    PrintCB->setChecked(flags & ePrint);
    CopyCB->setChecked(flags & eCopy);
    ModCB->setChecked(flags & eModify);
    AnnotCB->setChecked(flags & eAnnot);
    TitleE->setText(filter.Title);
    AuthorE->setText(filter.Author);
    SubjectE->setText(filter.Subject);
    KeywordsE->setText(filter.Keywords);
    CreatorE->setText(filter.Creator);
    ProducerE->setText(filter.Producer);
    PrintScalingCB->setChecked(filter.PrintScaling);
    FitWindowCB->setChecked(filter.FitWindow);
    HideMenubarCB->setChecked(filter.HideMenubar);
    CenterWindowCB->setChecked(filter.CenterWindow);
    HideWindowUICB->setChecked(filter.HideWindowUI);
    HideToolbarCB->setChecked(filter.HideToolbar);
    TransparentCB->setChecked(filter.Transparency);
}

// Can throw Error for a password with a non-Latin-1 character or a quality that is not an integer.
// Every option assigned before the throw is already changed in filter, and the quality is checked
// last.
void TPDFExportDialog::SaveOptions(TPDFExport& filter) const
{
    filter.OpenAfterExport = OpenCB->isChecked();
    filter.PdfA = PDFACB->isChecked();
    filter.EmbeddedFonts = EmbeddedCB->isChecked();
    filter.PrintOptimized = PrintOptCB->isChecked();
    filter.Outline = OutlineCB->isChecked();
    filter.Background = BackgrCB->isChecked();
    TPDFEncBits flags = 0;
    if (PrintCB->isChecked()) flags |= ePrint;
    if (CopyCB->isChecked()) flags |= eCopy;
    if (ModCB->isChecked()) flags |= eModify;
    if (AnnotCB->isChecked()) flags |= eAnnot;
    filter.SetProtectionFlags(flags);
    filter.Title = TitleE->text();
    filter.Author = AuthorE->text();
    filter.Subject = SubjectE->text();
    filter.Keywords = KeywordsE->text();
    filter.Creator = CreatorE->text();
    filter.Producer = ProducerE->text();
    filter.PrintScaling = PrintScalingCB->isChecked();
    filter.FitWindow = FitWindowCB->isChecked();
    filter.HideMenubar = HideMenubarCB->isChecked();
    filter.CenterWindow = CenterWindowCB->isChecked();
    filter.HideWindowUI = HideWindowUICB->isChecked();
    filter.HideToolbar = HideToolbarCB->isChecked();
    filter.Transparency = TransparentCB->isChecked();
    // The page selection is reset first, so All leaves PageNumbers empty and CurPage false.
    filter.PageNumbers.clear();
    filter.CurPage = false;
    if (CurPageRB->isChecked())
        filter.CurPage = true;
    else if (PageNumbersRB->isChecked())
        filter.PageNumbers = PageNumbersE->text();
    // While PDF/A is ticked the fields are off and unused: a password the
    // file could not hold is no reason to refuse, it is only not kept.
    if (!filter.PdfA || isLatin1(OwnPassE->text()))
        filter.OwnerPassword = passwordBytes(OwnPassE->text());
    if (!filter.PdfA || isLatin1(UserPassE->text()))
        filter.UserPassword = passwordBytes(UserPassE->text());
    // No range is checked here, so any integer that tryStrToInt accepts is stored.
    const std::optional<std::int32_t> quality = platform::tryStrToInt(Quality->text());
    if (!quality)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(Quality->text()));
    filter.Quality = *quality;
}

// show decides how the dialog appears and returns its result. Options are saved only for MrOk, so
// any other result leaves filter as it was loaded.
int RunPdfExportDialog(TPDFExport& filter, const std::function<int(TPDFExportDialog&)>& show)
{
    TPDFExportDialog dialog(QApplication::activeWindow());
    // With SlaveExport set, the box is hidden and the option forced off before loading. The hidden
    // box therefore loads unticked and saves false.
    if (filter.SlaveExport) {
        dialog.OpenCB->hide();
        filter.OpenAfterExport = false;
    }
    dialog.LoadOptions(filter);
    const int result = show(dialog);
    if (result == platform::MrOk) dialog.SaveOptions(filter);
    return result;
}

int ShowPdfExportDialog(TPDFExport& filter)
{
    // Without window support the dialog is never built, and filter stays untouched.
    if (!platform::QtUiServices::canShowWindows()) return platform::MrCancel;
    return RunPdfExportDialog(filter, [](TPDFExportDialog& dialog) {
        // exec runs the dialog modally, and only Accepted, from OK, maps to MrOk.
        return dialog.exec() == QDialog::Accepted ? platform::MrOk : platform::MrCancel;
    });
}

}  // namespace ledgrove
