#include "app/dialogs/about_box.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main/main_icon.h"
#include "app/main/web_addresses.h"
#include "framework/util/utils.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/dialog_size.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

// Handed to fixDialogSize both after building and after filling the texts.
const QSize kDesignedSize(334, 190);

// A bold, blue, centred caption with a hand cursor; the click itself is handled in the dialog's
// event filter, not by the label.
QLabel* linkLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(pal);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    // Plain text: a caption is an address, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Shared by ShowForm and SetShowRunner; empty until a runner is installed.
TfmAbout::ShowRunner& showRunner()
{
    static TfmAbout::ShowRunner runner;
    return runner;
}

}  // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(48, 48);
    Image1->setAlignment(Qt::AlignCenter);
    laProductName = new QLabel(this);
    laProductName->setObjectName(QStringLiteral("laProductName"));
    laProductName->setTextFormat(Qt::PlainText);
    laProductName->setAlignment(Qt::AlignCenter);
    QFont bold = laProductName->font();
    bold.setBold(true);
    laProductName->setFont(bold);
    // fill appends the version to this caption.
    laVersion = new QLabel(QStringLiteral("Version "), this);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setTextFormat(Qt::PlainText);
    laVersion->setAlignment(Qt::AlignCenter);
    // Empty until fill sets the product address.
    www = linkLabel(QString(), "www", this);
    laVorlithURL = linkLabel(makerHomePageUrl(), "laVorlithURL", this);
    laCopyright = new QLabel(this);
    laCopyright->setObjectName(QStringLiteral("laCopyright"));
    laCopyright->setTextFormat(Qt::PlainText);
    laCopyright->setAlignment(Qt::AlignCenter);
    laCopyright->setCursor(Qt::PointingHandCursor);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    for (QWidget* w : {static_cast<QWidget*>(laProductName), static_cast<QWidget*>(laVersion),
                       static_cast<QWidget*>(www), static_cast<QWidget*>(laVorlithURL),
                       static_cast<QWidget*>(laCopyright)})
        layout->addWidget(w);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // The dialog sees these labels' enter, leave and mouse events in eventFilter.
    for (QLabel* label : {www, laVorlithURL, laCopyright}) label->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    platform::fixDialogSize(*this, kDesignedSize);
}

QString TfmAbout::GetCopyright(std::int32_t FirstYear)
{
    // The current year from today's date: a later year gives "first-current", the same or an
    // earlier one just the first year.
    const std::int32_t year = platform::decodeDate(platform::today()).year;
    QString years = QString::number(FirstYear);
    if (year > FirstYear) years += QLatin1Char('-') + QString::number(year);
    return QStringLiteral("Copyright \u00A9 ") + years + QStringLiteral(" Vorlith");
}

void TfmAbout::fill(const QString& ProductName, const QString& ProductVersion,
                    const QString& ProductURL, std::int32_t FirstYear)
{
    laProductName->setText(ProductName);
    laVersion->setText(laVersion->text() + ProductVersion);
    www->setText(ProductURL);
    // wwwClick prefers the tooltip, so a click on www opens the product address with the version
    // query, while laVorlithURL, which has no tooltip, opens its caption.
    www->setToolTip(ProductURL + QStringLiteral("?version=") + ProductVersion);
    laCopyright->setText(GetCopyright(FirstYear));
    // The icon is drawn at the label's fixed 48 by 48.
    Image1->setPixmap(MainIcon().pixmap(Image1->size()));
    // A long address or version may need a wider box.
    platform::fixDialogSize(*this, kDesignedSize);
}

void TfmAbout::ShowForm(const QString& ProductName, const QString& ProductVersion,
                        const QString& ProductURL, std::int32_t FirstYear)
{
    TfmAbout box(QApplication::activeWindow());
    box.fill(ProductName, ProductVersion, ProductURL, FirstYear);
    // An installed runner gets the filled box; otherwise it is shown only when windows may be
    // shown. Either way the box is destroyed on return.
    if (showRunner())
        showRunner()(box);
    else if (platform::QtUiServices::canShowWindows())
        box.exec();
}

TfmAbout::ShowRunner TfmAbout::SetShowRunner(ShowRunner runner)
{
    // Passing an empty runner restores the default behaviour of ShowForm.
    ShowRunner previous = std::move(showRunner());
    showRunner() = std::move(runner);
    return previous;
}

void TfmAbout::wwwClick(QLabel* label)
{
    if (!label) return;
    OpenURL(label->toolTip().isEmpty() ? label->text() : label->toolTip());
}

void TfmAbout::wwwMouseEnter(QLabel* label)
{
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
}

void TfmAbout::wwwMouseLeave(QLabel* label)
{
    QFont f = label->font();
    f.setUnderline(false);
    label->setFont(f);
}

void TfmAbout::laCopyrightClick()
{
    wwwClick(laVorlithURL);
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    const bool link = label == www || label == laVorlithURL;
    if (label && (link || label == laCopyright)) {
        switch (event->type()) {
            case QEvent::Enter:
                if (link) wwwMouseEnter(label);
                break;
            case QEvent::Leave:
                if (link) wwwMouseLeave(label);
                break;
            case QEvent::MouseButtonRelease: {
                // A click: the left button, let go over the label.
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The release position is in the label's coordinates, so a press dragged off the
                // label before release opens nothing.
                if (mouse->button() == Qt::LeftButton &&
                    label->rect().contains(mouse->position().toPoint())) {
                    if (link)
                        wwwClick(label);
                    else
                        laCopyrightClick();
                }
                // Every release on these three labels is consumed here, whatever the button or
                // position.
                return true;
            }
            default:
                break;
        }
    }
    // Events of other objects, and other events of these labels, go on to QDialog.
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrove
