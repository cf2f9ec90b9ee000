#include "report/report_preparer.h"

#include <QRect>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/text.h"
#include "report/draw_text.h"
#include "report/report.h"
#include "report/report_dataset.h"
#include "report/report_expression.h"

namespace ledgrove {

void LayoutMemo(TDrawText& dt, const TCustomMemoView& memo)
{
    dt.SetFont(memo.Font);
    dt.SetOptions(memo.WordWrap, memo.AllowHTMLTags, memo.RTLReading, memo.WordBreak,
                  memo.Clipped, memo.Wysiwyg, memo.Rotation);
    dt.SetGaps(memo.ParagraphGap, memo.CharSpacing, memo.LineSpacing);
    // Whole pixels, halves to even, as the writer computes them.
    auto r = [](double v) { return int(std::nearbyint(v)); };
    const double fw = memo.Frame.Width;
    const int f1 = r((fw - 1) / 2);
    const int f2 = r(fw / 2);
    int left = r(memo.AbsLeft());
    int top = r(memo.AbsTop());
    int right = r(left + memo.Width);
    int bottom = r(top + memo.Height);
    if (memo.Frame.has(ftLeft)) left += f1;
    if (memo.Frame.has(ftRight)) right -= f2;
    if (memo.Frame.has(ftTop)) top += f1;
    if (memo.Frame.has(ftBottom)) bottom -= f2;
    const int gx = r(memo.GapX);
    const int gy = r(memo.GapY);
    // QRect's right is inclusive; the width keeps the writer's right edge.
    const QRect textRect(left + gx, top + gy, (right - gx + 1) - (left + gx),
                         (bottom - gy + 1) - (top + gy));
    dt.SetDimensions(1, 1, 1, textRect, textRect);
    dt.SetText(memo.Memo);
}

namespace {

TExprValue fieldToValue(const TField& field, const QVariant& v)
{
    if (!v.isValid()) return {};
    switch (field.DataType) {
    case ftString:
        return TExprValue::ofText(v.toString());
    case ftDate:
    case ftDateTime:
        return TExprValue::ofDate(v.toDouble());
    case ftCurrency:
    case ftFloat:
    case ftInteger:
        return TExprValue::ofNumber(v.toDouble());
    }
    return {};
}

// Sums over all rows so far, carried on as rows are added, so totals
// printed on every page do not add up every earlier row again.
struct RunningSum {
    size_t rows = 0;
    double sum = 0;
};

// Where a page begins: what the layout needs to lay it out again from there.
struct PageStart {
    int row = -1;         // the row its headers see
    size_t rowsDone = 0;  // rows printed before it
    std::vector<std::pair<const TExpression*, RunningSum>> sums;
    bool fromRow = true;  // false for a page only the report summary begins
};

class Preparer final : public TExprContext {
public:
    // Pages go to `sink` when given, else into the report's prepared pages.
    // Rows laid out are reported unless the pages handed on are.
    Preparer(TReport& report, int totalPages, TPageSink sink = {}, bool reportRows = true)
        : report_(report), totalPages_(totalPages), sink_(std::move(sink)), reportRows_(reportRows)
    {
    }

    // Returns the number of pages laid out.
    int run();
    // Notes where each page begins while laying out (null: stop noting).
    void noteStarts(std::vector<PageStart>* starts) { starts_ = starts; }
    // Page `index` of a layout whose starts were noted, laid out again with
    // `total` pages, the rows and the date as they were.
    std::unique_ptr<TPreparedPage> layPage(const std::vector<PageStart>& starts, int index,
                                           int total);
    // Cells showing the page total whose text waits for the total.
    void deferTotalPages() { deferTotal_ = true; }
    // Lays out only what decides the page breaks; the pages are not for use.
    void countOnly() { countOnly_ = true; }
    void fillTotalPages(int total);

    TExprValue FieldValue(const QString& dataSet, const QString& field) override;
    TExprValue Variable(const QString& name) override;
    TExprValue Aggregate(const QString& function, const TExpression* arg) override;

private:
    std::unique_ptr<TBand> buildBand(const TTemplateBand& tb, double top);
    // Each cell text split and parsed once, with whether it shows the page total.
    struct ParsedCell {
        TMemoText text;
        bool showsTotal;
    };
    const ParsedCell& parsed(const TTemplateMemo& m);
    QString expand(const TTemplateMemo& m);
    void setUp();
    void layRowsFrom(int firstRow);
    void placeRow(int row);
    void newPage(bool fromRow = true);
    void finishPage(bool last);
    void place(std::unique_ptr<TBand> band);
    double usableBottom() const;

    TReport& report_;
    const TReportTemplate* t_ = nullptr;
    int totalPages_;
    TPageSink sink_;
    bool reportRows_;
    platform::DateTime now_ = 0;

    TDataSet* data_ = nullptr;       // of the data band
    const TTemplateBand* dataBand_ = nullptr;
    int rowCount_ = 0;
    double columnFooterHeight_ = 0;
    int currentRow_ = -1;            // -1: fields read as null
    std::vector<int> pageRows_;      // rows printed on the current page
    std::vector<int> allRows_;       // rows printed so far
    const std::vector<int>* scope_ = &pageRows_;

    std::unordered_map<const TTemplateMemo*, ParsedCell> cells_;
    struct ResolvedField {
        QString dataSetName, fieldName;
        TDataSet* dataSet = nullptr;
        TField* field = nullptr;
    };
    std::unordered_map<const QString*, ResolvedField> fields_;
    std::unordered_map<const TExpression*, RunningSum> runningSums_;

    struct DeferredCell {
        TMemoView* view;
        const TTemplateMemo* memo;
        int pageNo;
        int row;
    };
    bool deferTotal_ = false;
    bool countOnly_ = false;
    std::vector<DeferredCell> deferred_;
    std::vector<PageStart>* starts_ = nullptr;
    bool done_ = false;  // the page asked for is laid out

    std::unique_ptr<TPreparedPage> pending_;  // the page being filled, with a sink
    TPreparedPage* page_ = nullptr;
    int pageNo_ = 0;
    double y_ = 0;
    double pageHeight_ = 0;  // inside the margins
};

TExprValue Preparer::FieldValue(const QString& dataSet, const QString& field)
{
    // Each cell's reference is looked up by name once; the names are those
    // of the parsed cell texts, which live as long as this layout.
    ResolvedField& known = fields_[&field];
    if (!known.field || known.dataSetName != dataSet || known.fieldName != field) {
        TDBDataset* db = report_.FindDataSet(dataSet);
        if (!db || !db->DataSet)
            throw Error(QStringLiteral("The report has no dataset named '%1'").arg(dataSet));
        TField* f = db->DataSet->FindField(field);
        if (!f)
            throw Error(QStringLiteral("The dataset '%1' has no field '%2'").arg(dataSet, field));
        known = ResolvedField{dataSet, field, db->DataSet, f};
    }
    TDataSet* ds = known.dataSet;
    const int row = ds == data_ ? currentRow_ : ds->RecNo();
    return fieldToValue(*known.field, ds->RowValue(row, known.field->Index()));
}

TExprValue Preparer::Variable(const QString& name)
{
    const QString n = platform::upperAscii(name);
    if (n == QLatin1String("PAGE#")) return TExprValue::ofNumber(pageNo_);
    if (n == QLatin1String("TOTALPAGES#")) return TExprValue::ofNumber(totalPages_);
    if (n == QLatin1String("DATE")) return TExprValue::ofDate(platform::dateOf(now_));
    if (n == QLatin1String("TIME")) return TExprValue::ofDate(now_ - platform::dateOf(now_));
    if (report_.OnGetValue) {
        QVariant v;
        report_.OnGetValue(name, v);
        if (v.isValid()) {
            if (v.typeId() == QMetaType::QString) return TExprValue::ofText(v.toString());
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) return TExprValue::ofNumber(d);
            return TExprValue::ofText(v.toString());
        }
    }
    throw Error(QStringLiteral("Unknown name in the report: %1").arg(name));
}

TExprValue Preparer::Aggregate(const QString& function, const TExpression* arg)
{
    if (function == QLatin1String("COUNT")) return TExprValue::ofNumber(double(scope_->size()));
    // Over all rows so far the sum goes on from where it was last taken.
    RunningSum* running = scope_ == &allRows_ ? &runningSums_[arg] : nullptr;
    const int saved = currentRow_;
    double sum = running ? running->sum : 0;
    try {
        for (size_t i = running ? running->rows : 0; i < scope_->size(); ++i) {
            currentRow_ = (*scope_)[i];
            const TExprValue v = arg->Evaluate(*this);
            if (v.kind == TExprValue::Number || v.kind == TExprValue::Date)
                sum += v.number;
            else if (v.kind == TExprValue::Text)
                throw Error(QStringLiteral("SUM of a text in the report: %1").arg(arg->Text()));
        }
    } catch (...) {
        currentRow_ = saved;
        throw;
    }
    currentRow_ = saved;
    if (running) *running = RunningSum{scope_->size(), sum};
    return TExprValue::ofNumber(sum);
}

bool showsTotalPages(const TTemplateMemo& m)
{
    return m.Text.contains(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive);
}

const Preparer::ParsedCell& Preparer::parsed(const TTemplateMemo& m)
{
    auto it = cells_.find(&m);
    if (it == cells_.end())
        it = cells_.emplace(&m, ParsedCell{TMemoText(m.Text), showsTotalPages(m)}).first;
    return it->second;
}

QString Preparer::expand(const TTemplateMemo& m)
{
    return parsed(m).text.Expand(*this, m.DisplayFormat, m.HideZeros);
}

std::unique_ptr<TBand> Preparer::buildBand(const TTemplateBand& tb, double top)
{
    auto band = std::make_unique<TBand>();
    band->Name = tb.Name;
    band->Left = 0;
    band->Top = top;
    band->Height = tb.Height;
    band->Parent = page_;  // for the memos' absolute positions while laid out
    band->Objects.reserve(tb.Memos.size());
    for (const TTemplateMemo& m : tb.Memos) band->Width = std::max(band->Width, m.Left + m.Width);

    double bottom = tb.Height;
    for (const TTemplateMemo& m : tb.Memos) {
        // Counting pages needs the heights only, which only growing cells change.
        if (countOnly_ && !m.Stretch) {
            if (tb.Stretch) bottom = std::max(bottom, m.Top + m.Height);
            continue;
        }
        auto view = std::make_unique<TMemoView>();
        view->Name = m.Name;
        view->Left = m.Left;
        view->Top = m.Top;
        view->Width = m.Width;
        view->Height = m.Height;
        view->Font = m.Font;
        view->HAlign = m.HAlign;
        view->VAlign = m.VAlign;
        view->Frame = m.Frame;
        view->Color = m.Color;
        view->GapX = m.GapX;
        view->GapY = m.GapY;
        view->LineSpacing = m.LineSpacing;
        view->WordWrap = m.WordWrap;
        view->Memo = TextToLines(expand(m));
        TMemoView* raw = band->Add(std::move(view));
        if (deferTotal_ && parsed(m).showsTotal)
            deferred_.push_back(DeferredCell{raw, &m, pageNo_, currentRow_});
        if (m.Stretch) {
            TDrawText& dt = TDrawText::Instance();
            dt.Lock();
            try {
                LayoutMemo(dt, *raw);
                raw->Height = std::max(raw->Height, dt.CalcHeight(raw->GapY));
            } catch (...) {
                dt.Unlock();
                throw;
            }
            dt.Unlock();
        }
        if (tb.Stretch) bottom = std::max(bottom, raw->Top + raw->Height);
    }
    band->Height = bottom;
    return band;
}

void Preparer::fillTotalPages(int total)
{
    totalPages_ = total;
    const int savedRow = currentRow_;
    const int savedPage = pageNo_;
    for (const DeferredCell& cell : deferred_) {
        pageNo_ = cell.pageNo;
        currentRow_ = cell.row;
        cell.view->Memo = TextToLines(expand(*cell.memo));
    }
    currentRow_ = savedRow;
    pageNo_ = savedPage;
    deferred_.clear();
}

double Preparer::usableBottom() const
{
    const TTemplateBand* footer = t_->FindBand(btPageFooter);
    return pageHeight_ - (footer ? footer->Height : 0);
}

void Preparer::place(std::unique_ptr<TBand> band)
{
    band->Top = y_;
    y_ += band->Height;
    page_->AddBand(std::move(band));
}

void Preparer::newPage(bool fromRow)
{
    if (starts_) {
        PageStart start{currentRow_, allRows_.size(), {}, fromRow};
        start.sums.assign(runningSums_.begin(), runningSums_.end());
        starts_->push_back(std::move(start));
    }
    auto page = std::make_unique<TPreparedPage>();
    page->Name = QStringLiteral("Page%1").arg(pageNo_ + 1);
    page->SetPaperSize(t_->PaperWidth, t_->PaperHeight);
    page->LeftMargin = t_->LeftMargin;
    page->TopMargin = t_->TopMargin;
    page->RightMargin = t_->RightMargin;
    page->BottomMargin = t_->BottomMargin;
    page->Left = t_->LeftMargin * kPixelsPerMillimetre;
    page->Top = t_->TopMargin * kPixelsPerMillimetre;
    if (sink_) {
        pending_ = std::move(page);
        page_ = pending_.get();
    } else {
        page_ = report_.PreparedPages.AddPage(std::move(page));
    }
    ++pageNo_;
    y_ = 0;
    pageRows_.clear();
    pageHeight_ = page_->Height - (t_->TopMargin + t_->BottomMargin) * kPixelsPerMillimetre;

    if (pageNo_ == 1)
        if (const TTemplateBand* b = t_->FindBand(btReportTitle)) place(buildBand(*b, y_));
    if (const TTemplateBand* b = t_->FindBand(btPageHeader)) place(buildBand(*b, y_));
    if (const TTemplateBand* b = t_->FindBand(btColumnHeader)) place(buildBand(*b, y_));
}

void Preparer::finishPage(bool last)
{
    // Column footers carry the totals of every row printed so far, so the
    // last page's footer holds the whole report's.
    scope_ = &allRows_;
    if (const TTemplateBand* b = t_->FindBand(btColumnFooter)) place(buildBand(*b, y_));
    scope_ = &pageRows_;
    if (last) {
        if (const TTemplateBand* b = t_->FindBand(btReportSummary)) {
            scope_ = &allRows_;
            auto band = buildBand(*b, y_);
            if (y_ + band->Height > usableBottom() && y_ > 0) {
                finishPage(false);
                newPage(false);
                scope_ = &allRows_;
                band = buildBand(*b, y_);
            }
            place(std::move(band));
            scope_ = &pageRows_;
        }
    }
    if (const TTemplateBand* b = t_->FindBand(btPageFooter)) {
        y_ = pageHeight_ - b->Height;
        place(buildBand(*b, y_));
    }
    if (sink_) {
        page_ = nullptr;
        sink_(std::move(pending_), totalPages_);
    }
}

void Preparer::setUp()
{
    if (!report_.HasTemplate()) throw Error(QStringLiteral("The report has no template"));
    t_ = &report_.Template();
    now_ = platform::now();
    dataBand_ = t_->FindBand(btMasterData);
    rowCount_ = 0;
    if (dataBand_) {
        TDBDataset* db = report_.FindDataSet(dataBand_->DataSetName);
        if (!db || !db->DataSet)
            throw Error(QStringLiteral("The report has no dataset named '%1'")
                            .arg(dataBand_->DataSetName));
        data_ = db->DataSet;
        rowCount_ = data_->Active() ? data_->RecordCount() : 0;
    }
    const TTemplateBand* columnFooter = t_->FindBand(btColumnFooter);
    columnFooterHeight_ = columnFooter ? columnFooter->Height : 0;
}

int Preparer::run()
{
    setUp();
    currentRow_ = rowCount_ > 0 ? 0 : -1;
    if (reportRows_) report_.ReportProgress(TReportWork::Rows, 0, rowCount_);
    newPage();
    layRowsFrom(0);
    return pageNo_;
}

void Preparer::placeRow(int row)
{
    currentRow_ = row;
    auto band = buildBand(*dataBand_, y_);
    const bool pageHasRows = !pageRows_.empty();
    if (pageHasRows && y_ + band->Height + columnFooterHeight_ > usableBottom()) {
        finishPage(false);
        if (done_) return;
        newPage();  // its headers see the row about to be printed
        band = buildBand(*dataBand_, y_);
    }
    place(std::move(band));
    if (row >= 0) {
        pageRows_.push_back(row);
        allRows_.push_back(row);
    }
}

void Preparer::layRowsFrom(int firstRow)
{
    if (dataBand_) {
        if (rowCount_ == 0 && dataBand_->PrintIfEmpty) placeRow(-1);
        for (int row = firstRow; row < rowCount_ && !done_; ++row) {
            placeRow(row);
            if (reportRows_) report_.ReportProgress(TReportWork::Rows, row + 1, rowCount_);
        }
    }
    if (!done_) finishPage(true);
}

std::unique_ptr<TPreparedPage> Preparer::layPage(const std::vector<PageStart>& starts, int index,
                                                 int total)
{
    // A page the summary begins is laid out from the page before it.
    int from = index;
    while (from > 0 && !starts[size_t(from)].fromRow) --from;
    const PageStart& start = starts[size_t(from)];
    std::unique_ptr<TPreparedPage> result;
    int next = from;
    sink_ = [&](std::unique_ptr<TPreparedPage> page, int) {
        if (next++ != index) return;
        result = std::move(page);
        done_ = true;
    };
    // The sink refers to this call's locals; it and the page in hand go
    // however the layout ends.
    struct Reset {
        Preparer& p;
        ~Reset()
        {
            p.sink_ = nullptr;
            p.pending_.reset();
            p.page_ = nullptr;
        }
    } reset{*this};
    totalPages_ = total;
    reportRows_ = false;
    done_ = false;
    pageNo_ = from;
    currentRow_ = start.row;
    pageRows_.clear();
    // Rows are printed in order, each once: the first rowsDone of them.
    allRows_.resize(start.rowsDone);
    std::iota(allRows_.begin(), allRows_.end(), 0);
    scope_ = &pageRows_;
    runningSums_ = decltype(runningSums_)(start.sums.begin(), start.sums.end());
    deferred_.clear();
    newPage();
    layRowsFrom(std::max(start.row, 0));
    return result;
}

template <class Test>
bool anyTotalPagesMemo(const TReportTemplate& t, Test test)
{
    for (const TTemplateBand& b : t.Bands)
        for (const TTemplateMemo& m : b.Memos)
            if (showsTotalPages(m) && test(m)) return true;
    return false;
}

bool needsTotalPages(const TReportTemplate& t)
{
    return anyTotalPagesMemo(t, [](const TTemplateMemo&) { return true; });
}

// Whether the cells showing the page total can get their text once the
// pages are laid out: their height must not follow their text, and they
// must not total rows, whose scope has moved on by then.
bool totalPagesCanWait(const TReportTemplate& t)
{
    return !anyTotalPagesMemo(t, [](const TTemplateMemo& m) {
        return m.Stretch || m.Text.contains(QLatin1String("COUNT"), Qt::CaseInsensitive) ||
               m.Text.contains(QLatin1String("SUM"), Qt::CaseInsensitive);
    });
}

// Counts the pages by a layout whose pages are dropped as they complete.
int countPages(TReport& report)
{
    Preparer counter(report, 0, [](std::unique_ptr<TPreparedPage>, int) {});
    counter.countOnly();
    return counter.run();
}

}  // namespace

void PrepareReportPages(TReport& report)
{
    report.PreparedPages.Clear();
    try {
        if (report.HasTemplate() && needsTotalPages(report.Template())) {
            if (totalPagesCanWait(report.Template())) {
                Preparer preparer(report, 0);
                preparer.deferTotalPages();
                preparer.fillTotalPages(preparer.run());
                return;
            }
            // The layout does not depend on the count, so the second pass
            // lays out the same pages.
            const int total = countPages(report);
            Preparer(report, total).run();
            return;
        }
        Preparer(report, 0).run();
    } catch (...) {
        report.PreparedPages.Clear();
        throw;
    }
}

void PreparePagesInto(TReport& report, const TPageSink& sink)
{
    report.PreparedPages.Clear();
    const int total =
        report.HasTemplate() && needsTotalPages(report.Template()) ? countPages(report) : 0;
    Preparer(report, total, sink, false).run();
}

namespace {

// Pages laid out again whenever they are asked for, from where each begins.
class PagesOnDemand final : public TPageSource {
public:
    PagesOnDemand(std::unique_ptr<Preparer> layout, std::vector<PageStart> starts, QSizeF paper)
        : layout_(std::move(layout)), starts_(std::move(starts)), paper_(paper)
    {
    }
    int Count() const override { return int(starts_.size()); }
    QSizeF PageSize(int) const override { return paper_; }
    std::unique_ptr<TPreparedPage> MakePage(int index) override
    {
        return layout_->layPage(starts_, index, Count());
    }

private:
    std::unique_ptr<Preparer> layout_;
    std::vector<PageStart> starts_;
    QSizeF paper_;
};

}  // namespace

void PrepareReportOnDemand(TReport& report)
{
    report.PreparedPages.Clear();
    auto layout = std::make_unique<Preparer>(report, 0, [](std::unique_ptr<TPreparedPage>, int) {});
    std::vector<PageStart> starts;
    layout->noteStarts(&starts);
    layout->run();
    layout->noteStarts(nullptr);
    starts.shrink_to_fit();
    TPreparedPage paper;
    paper.SetPaperSize(report.Template().PaperWidth, report.Template().PaperHeight);
    report.PreparedPages.SetSource(std::make_unique<PagesOnDemand>(
        std::move(layout), std::move(starts), QSizeF(paper.Width, paper.Height)));
}

}  // namespace ledgrove
