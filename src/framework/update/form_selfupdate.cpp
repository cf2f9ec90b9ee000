/*
 * Builds and drives the modal offer of a newer version. ShowUpdate fills the dialog and runs it.
 * The update button calls the stored action with three callbacks: one shows progress, one pumps
 * pending events so Later or the close box can record a cancel, and one records a failure. While
 * the action runs, FRunning holds results back: SetModalResult, Later and the close box only store
 * FModalResult, and btUpdateClick closes the dialog with it once the action returns. The headline
 * format that a translation sets lives in one shared record, so later dialogs see it.
 */
#include "framework/update/form_selfupdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "framework/translation/translator.h"
#include "framework/util/utils.h"
#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace p = platform;

namespace {

// Each callback uses this so clicks and repaints are handled while the action blocks the event
// loop; it is skipped when no application object exists.
void processPendingEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The headline: the first "%s" takes the version as it stands ("%%" is one
// "%"), so a "%" inside the version is never read as a format.
QString formatHeadline(const QString& format, const QString& version)
{
    QString out;
    bool placed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Example: the format "New version %s is available!" with version "2.1" gives "New
            // version 2.1 is available!". "%%s" gives a literal "%s", a second "%s" is copied
            // unchanged, and a "%" at the very end stays as it is.
            if (format[i + 1] == u's' && !placed) {
                out += version;
                placed = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Plain-text format keeps a version, link label or translated text from being read as rich-text
// markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// There is one record per process: Translate writes into it, ShowUpdate reads it, and
// resetSelfUpdateTexts puts the defaults back.
SelfUpdateTexts& selfUpdateTexts()
{
    static SelfUpdateTexts texts;
    return texts;
}

void resetSelfUpdateTexts()
{
    selfUpdateTexts() = SelfUpdateTexts();
}

TfmSelfUpdate::TfmSelfUpdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmSelfUpdate"));
    setWindowTitle(QStringLiteral("Auto Update"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(388, 291);

    laVersion = plainLabel(QStringLiteral("laVersion"), this);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    QFont headline = laVersion->font();
    headline.setPixelSize(15);
    laVersion->setFont(headline);
    laVersion->setGeometry(16, 12, 353, 18);

    laDescription = plainLabel(QStringLiteral("Additional details:"), this);
    laDescription->setObjectName(QStringLiteral("laDescription"));
    laDescription->setGeometry(16, 45, 353, 13);

    meDescription = new QPlainTextEdit(this);
    meDescription->setObjectName(QStringLiteral("meDescription"));
    meDescription->setReadOnly(true);
    meDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meDescription->setGeometry(16, 64, 353, 133);

    // The event filter installed below makes this label act as a link: hovering makes it bold, and
    // a left-button release opens the address.
    www = plainLabel(QStringLiteral("www"), this);
    www->setObjectName(QStringLiteral("www"));
    www->setCursor(Qt::PointingHandCursor);
    QFont link = www->font();
    link.setUnderline(true);
    www->setFont(link);
    www->setGeometry(16, 208, 353, 13);
    www->installEventFilter(this);

    // The bar stays hidden until the first progress report; QProgressBar ignores a value outside
    // the 0 to 100 range set here.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(16, 227, 353, 16);
    ProgressBar1->hide();

    btUpdate = new QPushButton(QStringLiteral("Update Now"), this);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    btUpdate->setGeometry(112, 256, 125, 25);
    btUpdate->setDefault(true);
    // This must follow the creation of btUpdate, since it sets the button's icon; the shield is on
    // by default, and ShowUpdate removes it for an upgrade.
    SetUpdateNeedsElevation(true);

    btLater = new QPushButton(QStringLiteral("Later"), this);
    btLater->setObjectName(QStringLiteral("btLater"));
    btLater->setGeometry(243, 256, 126, 25);
    btLater->setAutoDefault(false);

    setTabOrder(meDescription, ProgressBar1);
    setTabOrder(ProgressBar1, btUpdate);
    setTabOrder(btUpdate, btLater);

    connect(btUpdate, &QPushButton::clicked, this, [this] { btUpdateClick(); });
    connect(btLater, &QPushButton::clicked, this, [this] { btLaterClick(); });

    // This comes last, once every widget that the keys in Translate write to exists.
    GetTranslator().Translate(this);
}

TfmSelfUpdate::~TfmSelfUpdate()
{
    GetTranslator().RemoveForm(this);
}

void TfmSelfUpdate::Translate(std::uint16_t iKey, const QString& value)
{
    // Keys 31002, 31006 and 31007 go to the shared record instead of a widget, so the headline
    // format outlives this dialog; unknown keys are ignored.
    SelfUpdateTexts& t = selfUpdateTexts();
    switch (iKey) {
        case 31001:
            setWindowTitle(value);
            break;
        case 31002:
            t.NewVersionText = value;
            break;
        case 31003:
            laDescription->setText(value);
            break;
        case 31004:
            btUpdate->setText(value);
            break;
        case 31005:
            btLater->setText(value);
            break;
        case 31006:
            t.UpToDateText = value;
            break;
        case 31007:
            t.UpdatesNotAvailableText = value;
            break;
        default:
            break;
    }
}

QString TfmSelfUpdate::GetTranslateSectionName() const
{
    return QStringLiteral("TfmSelfUpdate");
}

void TfmSelfUpdate::PostTranslate() {}

void TfmSelfUpdate::SetUpdateNeedsElevation(bool shield)
{
    FShield = shield;
    btUpdate->setIcon(shield ? style()->standardIcon(QStyle::SP_VistaShield) : QIcon());
}

// Zero stands for no result and never closes the dialog.
void TfmSelfUpdate::SetModalResult(int result)
{
    FModalResult = result;
    // Inside the running action a result only takes effect once it returns.
    if (!FRunning && result != 0) done(result);
}

void TfmSelfUpdate::ProgressStatus(int aPosition)
{
    // The bar appears with the first report, its value is set only when it changes, and the event
    // pump lets the repaint happen during the download.
    if (ProgressBar1->isHidden()) ProgressBar1->show();
    if (ProgressBar1->value() != aPosition) ProgressBar1->setValue(aPosition);
    processPendingEvents();
}

bool TfmSelfUpdate::CheckForCancel()
{
    // Lets a click on Later or the close box arrive now.
    processPendingEvents();
    // This is true only once Later, Escape or the close box has stored MrCancel.
    return FModalResult == p::MrCancel;
}

void TfmSelfUpdate::Failure()
{
    // Pending clicks are handled first. During the action, MrAbort is only stored, replacing any
    // cancel recorded before, and btUpdateClick applies it on return.
    processPendingEvents();
    SetModalResult(p::MrAbort);
}

void TfmSelfUpdate::btUpdateClick()
{
    // Stays disabled: one offer runs at most one action.
    btUpdate->setEnabled(false);
    // Without an action, the button stays disabled and the dialog stays open until Later or the
    // close box.
    if (!ProceedProc) return;
    FRunning = true;
    bool started = false;
    try {
        started = ProceedProc([this](int position) { ProgressStatus(position); },
                              [this] { return CheckForCancel(); }, [this] { Failure(); });
    } catch (const Error& e) {
        FRunning = false;
        ShowMessageBox(e.message(), p::MbErrorOk);
    } catch (const std::exception& e) {
        FRunning = false;
        ShowMessageBox(QString::fromLocal8Bit(e.what()), p::MbErrorOk);
    }
    FRunning = false;
    // A true answer wins over anything stored. With TSelfUpdater::Proceed, which calls the failure
    // callback last, a false answer ends as MrAbort.
    if (started) FModalResult = p::MrOk;
    if (FModalResult != 0) done(FModalResult);
}

void TfmSelfUpdate::btLaterClick()
{
    // Outside the action this closes with MrCancel at once; inside it, it only stores the cancel
    // for CheckForCancel to see.
    SetModalResult(p::MrCancel);
    processPendingEvents();
}

void TfmSelfUpdate::reject()
{
    btLaterClick();
}

void TfmSelfUpdate::closeEvent(QCloseEvent* event)
{
    if (FRunning) {
        // The running download sees the cancel at its next report.
        FModalResult = p::MrCancel;
        event->ignore();
        return;
    }
    event->accept();
    SetModalResult(p::MrCancel);
}

void TfmSelfUpdate::wwwClick()
{
    // ShowUpdate puts the address in the tooltip and the label text beside it; the label text is
    // opened only when no tooltip is set.
    const QString hint = www->toolTip();
    OpenURL(hint.isEmpty() ? www->text() : hint);
}

void TfmSelfUpdate::setLinkBold(bool bold)
{
    QFont f = www->font();
    f.setBold(bold);
    www->setFont(f);
}

bool TfmSelfUpdate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == www) {
        switch (event->type()) {
            case QEvent::Enter:
                setLinkBold(true);
                break;
            case QEvent::Leave:
                setLinkBold(false);
                break;
            case QEvent::MouseButtonRelease:
                // Only a left-button release opens the link and is consumed; other buttons and
                // events go on to QDialog.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                    wwwClick();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::uint16_t TfmSelfUpdate::ShowUpdate(const QString& aVersion, const QString& Description,
                                        const TUpdateProceedProc& aProceedProc,
                                        const QString& ProductURLLabel, const QString& ProductURL,
                                        bool IsUpgrade, QWidget* parent)
{
    TfmSelfUpdate dialog(parent ? parent : QApplication::activeWindow());
    // The record is read after the constructor has run the translation, so a translated headline
    // format is the one used.
    const SelfUpdateTexts& t = selfUpdateTexts();
    dialog.www->setText(ProductURLLabel);
    dialog.www->setToolTip(ProductURL);
    dialog.laVersion->setText(formatHeadline(t.NewVersionText, aVersion));
    dialog.meDescription->setPlainText(Description);
    if (IsUpgrade) {
        // An upgrade is not installed from here: the description gets the upgrade note, and the
        // button reads Learn more without the shield.
        dialog.meDescription->appendPlainText(t.MajorUpgradeText);
        dialog.btUpdate->setText(t.LearnMoreText);
        dialog.SetUpdateNeedsElevation(false);
    }
    dialog.ProceedProc = aProceedProc;
    const int result = dialog.exec();
    // An upgrade always reports MrCancel, whatever closed the dialog.
    if (IsUpgrade) return p::MrCancel;
    return static_cast<std::uint16_t>(result);
}

}  // namespace ledgrove
