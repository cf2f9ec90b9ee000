#pragma once

// The PDF writer's options dialog, shown before an export from the preview.

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace ledgrove {

class TPDFExport;

class TPDFExportDialog : public QDialog {
public:
    explicit TPDFExportDialog(QWidget* parent = nullptr);

    // Copies the filter's options into the controls.
    void LoadOptions(const TPDFExport& filter);
    // Copies the controls back into the filter. Throws Error, after the
    // other options are taken, when the quality is not a whole number.
    void SaveOptions(TPDFExport& filter) const;

    QTabWidget* PageControl1 = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

    QWidget* ExportPage = nullptr;
    QGroupBox* GroupPageRange = nullptr;
    QRadioButton* AllRB = nullptr;
    QRadioButton* CurPageRB = nullptr;
    QRadioButton* PageNumbersRB = nullptr;
    QLineEdit* PageNumbersE = nullptr;
    QLabel* DescrL = nullptr;
    QGroupBox* GroupQuality = nullptr;
    QCheckBox* PDFACB = nullptr;
    QCheckBox* EmbeddedCB = nullptr;
    QCheckBox* BackgrCB = nullptr;
    QCheckBox* PrintOptCB = nullptr;
    QCheckBox* OutlineCB = nullptr;
    QCheckBox* TransparentCB = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Quality = nullptr;
    QCheckBox* OpenCB = nullptr;

    QWidget* InfoPage = nullptr;
    QGroupBox* DocInfoGB = nullptr;
    QLabel* TitleL = nullptr;
    QLineEdit* TitleE = nullptr;
    QLabel* AuthorL = nullptr;
    QLineEdit* AuthorE = nullptr;
    QLabel* SubjectL = nullptr;
    QLineEdit* SubjectE = nullptr;
    QLabel* KeywordsL = nullptr;
    QLineEdit* KeywordsE = nullptr;
    QLabel* CreatorL = nullptr;
    QLineEdit* CreatorE = nullptr;
    QLabel* ProducerL = nullptr;
    QLineEdit* ProducerE = nullptr;

    QWidget* SecurityPage = nullptr;
    QGroupBox* SecGB = nullptr;
    QLabel* OwnPassL = nullptr;
    QLineEdit* OwnPassE = nullptr;
    QLabel* UserPassL = nullptr;
    QLineEdit* UserPassE = nullptr;
    QGroupBox* PermGB = nullptr;
    QCheckBox* PrintCB = nullptr;
    QCheckBox* ModCB = nullptr;
    QCheckBox* CopyCB = nullptr;
    QCheckBox* AnnotCB = nullptr;
    // Shown while PDF/A is ticked: why the fields above are disabled.
    QLabel* PdfANoteL = nullptr;

    QWidget* ViewerPage = nullptr;
    QGroupBox* ViewerGB = nullptr;
    QCheckBox* HideToolbarCB = nullptr;
    QCheckBox* HideMenubarCB = nullptr;
    QCheckBox* HideWindowUICB = nullptr;
    QCheckBox* FitWindowCB = nullptr;
    QCheckBox* CenterWindowCB = nullptr;
    QCheckBox* PrintScalingCB = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void PageNumbersEChange();
    // Archival files are never encrypted: the protection fields are off
    // while PDF/A is ticked, and keep what was typed for when it is not.
    void PDFACBChange();
};

// Copies the options in, shows the dialog through `show` (which returns the
// modal result), and on OK copies them back. Returns the modal result.
int RunPdfExportDialog(TPDFExport& filter, const std::function<int(TPDFExportDialog&)>& show);

// The dialog runner of the writer: runs the dialog modally while windows
// may be shown; otherwise answers Cancel, as other dialogs do without a
// display.
int ShowPdfExportDialog(TPDFExport& filter);

}  // namespace ledgrove
