#include "app/dialogs/report_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "app/dialogs/import_loading.h"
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

    connect(btCancel, &QPushButton::clicked, this, [this] { StopWork = true; });
}

void TfmReportProgress::reject()
{
    StopWork = true;
}

void TfmReportProgress::closeEvent(QCloseEvent* event)
{
    StopWork = true;
    event->ignore();  // the window goes when the work has stopped
}

QString ReportProgressText(TReportWork work, int done, int total)
{
    const QLocale locale;
    const QString of = total > 0 ? QStringLiteral(" of ") + locale.toString(total) : QString();
    return (work == TReportWork::Rows ? QStringLiteral("Rows prepared: ")
                                      : QStringLiteral("Pages done: ")) +
           locale.toString(done) + of;
}

ReportProgress::ReportProgress() = default;

ReportProgress::~ReportProgress()
{
    delete window_;
}

bool ReportProgress::operator()(TReportWork work, int done, int total)
{
    if (finished_) return true;
    // The last page done ends the work: the window goes before what the
    // work was for (the preview) shows.
    if (work == TReportWork::Pages && total > 0 && done >= total) {
        finished_ = true;
        const bool stop = window_ && window_->StopWork;
        delete window_;
        window_ = nullptr;
        return !stop;
    }
    const std::uint32_t now = platform::tickCount();
    if (!running_) {
        running_ = true;
        started_ = now;
        return true;
    }
    // Tick differences are unsigned, so they survive the wrap-around.
    if (now - started_ < kShowAfterMs) return true;
    if (window_ && now - lastUpdate_ < kUpdateMs) return !window_->StopWork;
    lastUpdate_ = now;
    if (!window_) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
        window_ = new TfmReportProgress(QApplication::activeWindow());
        window_->show();
    }
    window_->laProgress->setText(ReportProgressText(work, done, total));
    QCoreApplication::processEvents();
    return !window_->StopWork;
}

}  // namespace ledgrove
