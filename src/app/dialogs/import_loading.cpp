#include "app/dialogs/import_loading.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/translation/translator.h"
#include "platform/clock.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

// A checkpoint (window work and the cancel answer) comes at most this often.
constexpr std::uint32_t kCheckpointMs = 500;
// The progress label changes at most this often.
constexpr std::uint32_t kLabelUpdateMs = 1000;
// Pending events run at most this often, so a large file is not read at
// the pace of the event loop.
constexpr std::uint32_t kEventPumpMs = 20;

// The timing every progress step reads, apart from the rest and set before
// any code runs: a read makes a step per tag.
struct Pace {
    std::uint32_t checkpoint = 0;
    std::uint32_t lastPump = 0;
    bool pumped = false;
};
constinit Pace pace;

struct LoadingState {
    bool cancelRequested = false;
    TfmImportLoading* window = nullptr;
    QString prefix = QStringLiteral("Loaded so far: ");
};

LoadingState& state()
{
    static LoadingState s;
    return s;
}

void pumpEvents(std::uint32_t now)
{
    pace.lastPump = now;
    pace.pumped = true;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Not in a command-line conversion: nobody would see the window, and making
// it would load every font of the system.
bool windowsPossible()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           platform::QtUiServices::windowsAllowed();
}

void freeWindow()
{
    LoadingState& s = state();
    // Cleared first: deleting the window must not find itself current.
    TfmImportLoading* w = s.window;
    s.window = nullptr;
    delete w;
}

}  // namespace

void BuildProgressWindow(QDialog& window, QLabel*& label, QPushButton*& cancel)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    label = new QLabel(&window);
    label->setObjectName(QStringLiteral("laProgress"));
    QFont f = label->font();
    f.setPointSize(10);
    label->setFont(f);
    cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addStretch();
    layout->addLayout(buttons);
    window.setFixedSize(365, 88);
}

TfmImportLoading::TfmImportLoading(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmImportLoading"));
    setWindowTitle(QStringLiteral("Loading the file..."));
    setModal(false);
    BuildProgressWindow(*this, laProgress, btCancel);
    laProgress->setText(QStringLiteral("Loaded so far:"));

    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });

    StopLoading = false;
    current_progress = -1;
    last_update = 0;
    GetTranslator().Translate(this);
}

TfmImportLoading::~TfmImportLoading()
{
    GetTranslator().RemoveForm(this);
}

void TfmImportLoading::Translate(std::uint16_t iKey, const QString& value)
{
    switch (iKey) {
        case 14001:
            setWindowTitle(value);
            break;
        case 14002:
            btCancel->setText(value);
            break;
        case 14003:
            laProgress->setText(value);
            state().prefix = value;
            break;
        default:
            break;
    }
}

QString TfmImportLoading::GetTranslateSectionName() const
{
    return QStringLiteral("TfmImportLoading");
}

void TfmImportLoading::PostTranslate() {}

void TfmImportLoading::closeEvent(QCloseEvent* event)
{
    // Closing through the close box hides the window and counts as Cancel.
    StopLoading = true;
    QDialog::closeEvent(event);
}

void TfmImportLoading::reject()
{
    // A window hidden without cancelling would leave no way to stop the read.
    StopLoading = true;
    QDialog::reject();
}

void TfmImportLoading::btCancelClick()
{
    StopLoading = true;
}

void TfmImportLoading::centreOnMainWindow()
{
    QWidget* main = QApplication::activeWindow();
    if (main && main != this) {
        const QRect g = main->frameGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
}

TfmImportLoading* TfmImportLoading::current()
{
    return state().window;
}

void TfmImportLoading::RequestCancel()
{
    state().cancelRequested = true;
}

QString TfmImportLoading::labelPrefix()
{
    return state().prefix;
}

void TfmImportLoading::reset()
{
    freeWindow();
    pace = Pace();
    LoadingState& s = state();
    s.cancelRequested = false;
    s.prefix = QStringLiteral("Loaded so far: ");
}

bool TfmImportLoading::Loading(std::int32_t loadmode, std::int32_t progress)
{
    const std::uint32_t now = platform::tickCount();
    // Tick differences are unsigned 32-bit, so they survive the wrap-around.
    const bool pumpDue = loadmode != 1 || !pace.pumped || now - pace.lastPump >= kEventPumpMs;
    // Most steps fall between pumps and checkpoints and have nothing to do.
    if (!pumpDue && now - pace.checkpoint <= kCheckpointMs) return true;
    return LoadingDue(loadmode, progress, now, pumpDue);
}

bool TfmImportLoading::LoadingDue(std::int32_t loadmode, std::int32_t progress,
                                  std::uint32_t now, bool pumpDue)
{
    LoadingState& s = state();
    if (pumpDue) {
        pumpEvents(now);
        now = platform::tickCount();
    }

    switch (loadmode) {
        case 0:
            pace.checkpoint = now;
            s.cancelRequested = false;
            // A window left over from a read that never ended is not reused:
            // each read starts uncancelled.
            freeWindow();
            return true;
        case 1: {
            if (now - pace.checkpoint <= kCheckpointMs) return true;
            pace.checkpoint = now;
            if (!s.window && windowsPossible()) {
                s.window = new TfmImportLoading();
                s.window->centreOnMainWindow();
                s.window->show();
            }
            TfmImportLoading* w = s.window;
            bool stop = s.cancelRequested;
            if (w) {
                if (progress != w->current_progress &&
                    (!w->labelUpdated_ || now - w->last_update > kLabelUpdateMs)) {
                    w->laProgress->setText(s.prefix + QString::number(progress));
                    w->last_update = now;
                    w->labelUpdated_ = true;
                }
                stop = stop || w->StopLoading;
            }
            pumpEvents(now);
            return !stop;
        }
        case 2:
            freeWindow();
            return true;
        default:
            return true;
    }
}

}  // namespace ledgrove
