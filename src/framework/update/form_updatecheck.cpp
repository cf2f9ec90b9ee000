/*
 * Asks before an update check and lets the user set the two check options. CheckForUpdate loads a
 * TUpdateSettings record into the boxes and runs the dialog modally. Check closes with MrOk, Close
 * and an unmodified Escape with MrNo, and the close box with MrCancel; only the first two copy the
 * boxes back to the record.
 */
#include "framework/update/form_updatecheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "framework/translation/translator.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace p = platform;

TfmUpdateCheck::TfmUpdateCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmUpdateCheck"));
    setWindowTitle(QStringLiteral("Check for updates"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(443, 195);

    btCheck = new QPushButton(QStringLiteral("Check"), this);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheck->setGeometry(32, 154, 125, 25);
    btCheck->setDefault(true);

    laMessage = new QLabel(
        QStringLiteral("Would you like to check if an updated version is available (internet "
                       "connection is required)? If you have a firewall active, please check its "
                       "messages to let the application access our website."),
        this);
    laMessage->setObjectName(QStringLiteral("laMessage"));
    laMessage->setTextFormat(Qt::PlainText);
    laMessage->setWordWrap(true);
    laMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laMessage->setGeometry(32, 24, 381, 57);

    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(288, 154, 125, 25);
    btClose->setAutoDefault(false);

    ckDoQuietly = new QCheckBox(QStringLiteral("Check periodically and quietly"), this);
    ckDoQuietly->setObjectName(QStringLiteral("ckDoQuietly"));
    ckDoQuietly->setGeometry(32, 118, 381, 17);

    ckDoChecks = new QCheckBox(QStringLiteral("Remind to check for updates"), this);
    ckDoChecks->setObjectName(QStringLiteral("ckDoChecks"));
    ckDoChecks->setGeometry(32, 95, 381, 17);

    setTabOrder(btCheck, btClose);
    setTabOrder(btClose, ckDoQuietly);
    setTabOrder(ckDoQuietly, ckDoChecks);

    connect(btCheck, &QPushButton::clicked, this, [this] { done(p::MrOk); });
    connect(btClose, &QPushButton::clicked, this, [this] { done(p::MrNo); });

    // This runs after all widgets exist, since Translate writes to them.
    GetTranslator().Translate(this);
}

TfmUpdateCheck::~TfmUpdateCheck()
{
    GetTranslator().RemoveForm(this);
}

// Only an unmodified Escape becomes a Close click; every other key, including Escape with a
// modifier, goes on to QDialog.
void TfmUpdateCheck::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Close button; the close box alone leaves with Cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmUpdateCheck::reject()
{
    // MrCancel is the one result for which CheckForUpdate leaves the record unchanged.
    done(p::MrCancel);
}

void TfmUpdateCheck::Translate(std::uint16_t iKey, const QString& value)
{
    // Keys outside 64001 to 64006 are ignored.
    switch (iKey) {
        case 64001:
            setWindowTitle(value);
            break;
        case 64002:
            laMessage->setText(value);
            break;
        case 64003:
            ckDoQuietly->setText(value);
            break;
        case 64004:
            ckDoChecks->setText(value);
            break;
        case 64005:
            btCheck->setText(value);
            break;
        case 64006:
            btClose->setText(value);
            break;
        default:
            break;
    }
}

QString TfmUpdateCheck::GetTranslateSectionName() const
{
    return QStringLiteral("TfmUpdateCheck");
}

void TfmUpdateCheck::PostTranslate() {}

bool TfmUpdateCheck::CheckForUpdate(TUpdateSettings& UpdateSettings, QWidget* parent)
{
    // Without a parent, the window in front becomes the owner.
    TfmUpdateCheck dialog(parent ? parent : QApplication::activeWindow());
    // The boxes start from the caller's record, so a user who only clicks Close stores the same
    // values back.
    dialog.ckDoChecks->setChecked(UpdateSettings.DoChecks);
    dialog.ckDoQuietly->setChecked(UpdateSettings.DoQuietly);
    const int result = dialog.exec();
    // Close counts as an answer too: the boxes are stored, but the call returns false, so no check
    // runs.
    if (result == p::MrOk || result == p::MrNo) {
        UpdateSettings.DoChecks = dialog.ckDoChecks->isChecked();
        UpdateSettings.DoQuietly = dialog.ckDoQuietly->isChecked();
    }
    return result == p::MrOk;
}

}  // namespace ledgrove
