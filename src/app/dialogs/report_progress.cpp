/*
 * Shows the progress of a report's long work in an application-modal window, and turns Cancel,
 * Escape or the close box into a stop flag that the work reads. ReportProgress is called at each
 * step. It stays silent for kShowAfterMs after its first call, then creates the window, refreshes
 * its label at most every kUpdateMs and runs pending events. The last page deletes the window and
 * reports whether the work was cancelled. NewReportProgress shares one ReportProgress among all
 * copies of the callback.
 */
#include "app/dialogs/report_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <memory>

#include "app/dialogs/import_loading.h"
#include "framework/translation/translator.h"
#include "platform/clock.h"
#include "report/report.h"

namespace ledgrove {

TfmReportProgress::TfmReportProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmReportProgress"));
    setWindowTitle(QStringLiteral("Preparing the report..."));
    // Nothing else may start while the report is made.
    setWindowModality(Qt::ApplicationModal);
    BuildProgressWindow(*this, laProgress, btCancel);

    // The button only sets the flag; the work sees it at its next callback call, and the window
    // closes when its ReportProgress deletes it.
    connect(btCancel, &QPushButton::clicked, this, [this] { StopWork = true; });
    GetTranslator().Translate(this);
}

TfmReportProgress::~TfmReportProgress()
{
    GetTranslator().RemoveForm(this);
}

void TfmReportProgress::Translate(std::uint16_t iKey, const QString& value)
{
    switch (iKey) {
        case 15001:
            setWindowTitle(value);
            break;
        case 15002:
            btCancel->setText(value);
            break;
        case 15003:
            rowsText_ = value;
            break;
        case 15004:
            pagesText_ = value;
            break;
        case 15005:
            ofText_ = value;
            break;
        default:
            break;
    }
}

QString TfmReportProgress::GetTranslateSectionName() const
{
    return QStringLiteral("TfmReportProgress");
}

void TfmReportProgress::PostTranslate() {}

void TfmReportProgress::reject()
{
    // QDialog::reject is not called, so the dialog stays open until the work stops.
    StopWork = true;
}

void TfmReportProgress::closeEvent(QCloseEvent* event)
{
    StopWork = true;
    event->ignore();  // the window goes when the work has stopped
}

QString TfmReportProgress::ProgressText(TReportWork work, int done, int total) const
{
    const QLocale locale;
    QString text = (work == TReportWork::Rows ? rowsText_ : pagesText_) + QLatin1Char(' ') +
                   locale.toString(done);
    // A total of zero or less is unknown and left out; pages 3 of 10 give "Pages done: 3 of 10".
    if (total > 0) text += QLatin1Char(' ') + ofText_ + QLatin1Char(' ') + locale.toString(total);
    return text;
}

std::function<bool(TReportWork work, int done, int total)> NewReportProgress()
{
    auto progress = std::make_shared<ReportProgress>();
    return [progress](TReportWork work, int done, int total) {
        return (*progress)(work, done, total);
    };
}

ReportProgress::ReportProgress() = default;

ReportProgress::~ReportProgress()
{
    delete window_;
}

bool ReportProgress::operator()(TReportWork work, int done, int total)
{
    // After the last page, later calls go on without a window.
    if (finished_) return true;
    // The last page done ends the work: the window goes before what the
    // work was for (the preview) shows.
    if (work == TReportWork::Pages && total > 0 && done >= total) {
        finished_ = true;
        // A cancel pressed before the last page still comes back as false here.
        const bool stop = window_ && window_->StopWork;
        delete window_;
        window_ = nullptr;
        return !stop;
    }
    const std::uint32_t now = platform::tickCount();
    // The first call only starts the clock: calls at 1000 and 1150 ms show nothing, and one at
    // 1210 ms shows the window.
    if (!running_) {
        running_ = true;
        started_ = now;
        return true;
    }
    // Tick differences are unsigned, so they survive the wrap-around.
    if (now - started_ < kShowAfterMs) return true;
    // Between refreshes the flag is still read, but nothing is repainted.
    if (window_ && now - lastUpdate_ < kUpdateMs) return !window_->StopWork;
    lastUpdate_ = now;
    if (!window_) {
        // Without a QApplication no widget can be made, so the work runs on unseen.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
        window_ = new TfmReportProgress(QApplication::activeWindow());
        window_->show();
    }
    window_->laProgress->setText(window_->ProgressText(work, done, total));
    // Running events lets a Cancel click set the flag before it is returned.
    QCoreApplication::processEvents();
    return !window_->StopWork;
}

}  // namespace ledgrove
