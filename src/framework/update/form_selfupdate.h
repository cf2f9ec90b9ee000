#pragma once

// The offer of a newer version: its version and description, a link to the
// download page, and the update button that runs the download-and-start
// action while a progress bar follows the download.

#include <QDialog>
#include <cstdint>

#include "framework/translation/translatable.h"
#include "framework/update/self_updater.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ledgrove {

// Texts of the dialog's unit; a translation that replaces one keeps effect
// for later dialogs.
struct SelfUpdateTexts {
    QString NewVersionText = QStringLiteral("New version %s is available!");
    QString MajorUpgradeText =
        QStringLiteral("This is the major version upgrade. Please click the link below to upgrade");
    QString LearnMoreText = QStringLiteral("Learn more");
    // Set by the translation (31006, 31007); nothing reads them.
    QString UpToDateText = QStringLiteral("The application is up to date");
    QString UpdatesNotAvailableText = QStringLiteral("Updates are not available at this moment");
};

SelfUpdateTexts& selfUpdateTexts();
void resetSelfUpdateTexts();

class TfmSelfUpdate : public QDialog, public ITranslatable {
public:
    explicit TfmSelfUpdate(QWidget* parent = nullptr);
    ~TfmSelfUpdate() override;

    // Shows the offer modally and returns how it closed: 1 the action
    // answered true, 2 declined, 3 the attempt ended without a start. With
    // IsUpgrade the answer is always 2.
    static std::uint16_t ShowUpdate(const QString& aVersion, const QString& Description,
                                    const TUpdateProceedProc& aProceedProc,
                                    const QString& ProductURLLabel, const QString& ProductURL,
                                    bool IsUpgrade, QWidget* parent = nullptr);

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    // The callbacks the update button hands to the action.
    void ProgressStatus(int aPosition);
    bool CheckForCancel();
    void Failure();

    void btUpdateClick();
    void btLaterClick();
    void wwwClick();

    // The result the dialog closes with; set while the action runs it only
    // takes effect when the action returns.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result);
    // Whether the update button shows the administrator shield.
    bool UpdateNeedsElevation() const { return FShield; }
    void SetUpdateNeedsElevation(bool shield);

    QLabel* laVersion = nullptr;
    QPlainTextEdit* meDescription = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btLater = nullptr;
    QLabel* laDescription = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* www = nullptr;
    TUpdateProceedProc ProceedProc;

    // Escape declines like Later.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkBold(bool bold);

    int FModalResult = 0;
    bool FRunning = false;
    bool FShield = false;
};

}  // namespace ledgrove
