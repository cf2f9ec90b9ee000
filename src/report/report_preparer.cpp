#include "report/report_preparer.h"

#include <QRect>
#include <cmath>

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

class Preparer final : public TExprContext {
public:
    Preparer(TReport& report, int totalPages) : report_(report), totalPages_(totalPages) {}

    int run();

    TExprValue FieldValue(const QString& dataSet, const QString& field) override;
    TExprValue Variable(const QString& name) override;
    TExprValue Aggregate(const QString& function, const TExpression* arg) override;

private:
    std::unique_ptr<TBand> buildBand(const TTemplateBand& tb, double top);
    void newPage();
    void finishPage(bool last);
    void place(std::unique_ptr<TBand> band);
    double usableBottom() const;

    TReport& report_;
    const TReportTemplate* t_ = nullptr;
    int totalPages_;
    platform::DateTime now_ = 0;

    TDataSet* data_ = nullptr;       // of the data band
    const TTemplateBand* dataBand_ = nullptr;
    int currentRow_ = -1;            // -1: fields read as null
    std::vector<int> pageRows_;      // rows printed on the current page
    std::vector<int> allRows_;       // rows printed so far
    const std::vector<int>* scope_ = &pageRows_;

    TPreparedPage* page_ = nullptr;
    int pageNo_ = 0;
    double y_ = 0;
    double pageHeight_ = 0;  // inside the margins
};

TExprValue Preparer::FieldValue(const QString& dataSet, const QString& field)
{
    TDBDataset* db = report_.FindDataSet(dataSet);
    if (!db || !db->DataSet)
        throw Error(QStringLiteral("The report has no dataset named '%1'").arg(dataSet));
    TField* f = db->DataSet->FindField(field);
    if (!f)
        throw Error(QStringLiteral("The dataset '%1' has no field '%2'").arg(dataSet, field));
    const int row = db->DataSet == data_ ? currentRow_ : db->DataSet->RecNo();
    return fieldToValue(*f, db->DataSet->RowValue(row, f->Index()));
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
    const int saved = currentRow_;
    double sum = 0;
    try {
        for (int row : *scope_) {
            currentRow_ = row;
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
    return TExprValue::ofNumber(sum);
}

std::unique_ptr<TBand> Preparer::buildBand(const TTemplateBand& tb, double top)
{
    auto band = std::make_unique<TBand>();
    band->Name = tb.Name;
    band->Left = 0;
    band->Top = top;
    band->Height = tb.Height;
    band->Parent = page_;  // for the memos' absolute positions while laid out
    for (const TTemplateMemo& m : tb.Memos) band->Width = std::max(band->Width, m.Left + m.Width);

    double bottom = tb.Height;
    for (const TTemplateMemo& m : tb.Memos) {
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
        view->Memo = TextToLines(ExpandMemoText(m.Text, *this, m.DisplayFormat, m.HideZeros));
        TMemoView* raw = band->Add(std::move(view));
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

void Preparer::newPage()
{
    auto page = std::make_unique<TPreparedPage>();
    page->Name = QStringLiteral("Page%1").arg(pageNo_ + 1);
    page->SetPaperSize(t_->PaperWidth, t_->PaperHeight);
    page->LeftMargin = t_->LeftMargin;
    page->TopMargin = t_->TopMargin;
    page->RightMargin = t_->RightMargin;
    page->BottomMargin = t_->BottomMargin;
    page->Left = t_->LeftMargin * kPixelsPerMillimetre;
    page->Top = t_->TopMargin * kPixelsPerMillimetre;
    page_ = report_.PreparedPages.AddPage(std::move(page));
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
    // Footers total the rows of their page.
    scope_ = &pageRows_;
    if (const TTemplateBand* b = t_->FindBand(btColumnFooter)) place(buildBand(*b, y_));
    if (last) {
        if (const TTemplateBand* b = t_->FindBand(btReportSummary)) {
            scope_ = &allRows_;
            auto band = buildBand(*b, y_);
            if (y_ + band->Height > usableBottom() && y_ > 0) {
                finishPage(false);
                newPage();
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
}

int Preparer::run()
{
    if (!report_.HasTemplate()) throw Error(QStringLiteral("The report has no template"));
    t_ = &report_.Template();
    now_ = platform::now();
    dataBand_ = t_->FindBand(btMasterData);
    int rowCount = 0;
    if (dataBand_) {
        TDBDataset* db = report_.FindDataSet(dataBand_->DataSetName);
        if (!db || !db->DataSet)
            throw Error(QStringLiteral("The report has no dataset named '%1'")
                            .arg(dataBand_->DataSetName));
        data_ = db->DataSet;
        rowCount = data_->Active() ? data_->RecordCount() : 0;
    }
    currentRow_ = rowCount > 0 ? 0 : -1;
    newPage();
    const TTemplateBand* columnFooter = t_->FindBand(btColumnFooter);
    const double columnFooterHeight = columnFooter ? columnFooter->Height : 0;
    if (dataBand_) {
        auto placeRow = [&](int row) {
            currentRow_ = row;
            auto band = buildBand(*dataBand_, y_);
            const bool pageHasRows = !pageRows_.empty();
            if (pageHasRows && y_ + band->Height + columnFooterHeight > usableBottom()) {
                finishPage(false);
                newPage();  // its headers see the row about to be printed
                band = buildBand(*dataBand_, y_);
            }
            place(std::move(band));
            if (row >= 0) {
                pageRows_.push_back(row);
                allRows_.push_back(row);
            }
        };
        if (rowCount == 0 && dataBand_->PrintIfEmpty) placeRow(-1);
        for (int row = 0; row < rowCount; ++row) placeRow(row);
    }
    finishPage(true);
    return pageNo_;
}

bool needsTotalPages(const TReportTemplate& t)
{
    for (const TTemplateBand& b : t.Bands)
        for (const TTemplateMemo& m : b.Memos)
            if (m.Text.contains(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

void PrepareReportPages(TReport& report)
{
    report.PreparedPages.Clear();
    try {
        int total = 0;
        if (report.HasTemplate() && needsTotalPages(report.Template())) {
            // A first pass counts the pages; the layout does not depend on
            // the count, so the second pass lays out the same pages.
            total = Preparer(report, 0).run();
            report.PreparedPages.Clear();
        }
        Preparer(report, total).run();
    } catch (...) {
        report.PreparedPages.Clear();
        throw;
    }
}

}  // namespace ledgrove
