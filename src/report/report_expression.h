#pragma once

// Expressions of report cells: "[...]" parts of a memo's text, with
// numbers, 'text', field references (ReportDB."payee" or <ReportDB."payee">),
// variables (PAGE#, TOTALPAGES#, DATE, TIME), + - * / and parentheses, and
// the aggregates COUNT() and SUM(expression).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "report/report_template.h"

namespace ledgrove {

struct TExprValue {
    enum Kind : std::uint8_t { Null, Number, Date, Text };
    Kind kind = Null;
    double number = 0;  // Number and Date (day count)
    QString text;

    static TExprValue ofNumber(double v) { return {Number, v, {}}; }
    static TExprValue ofDate(double v) { return {Date, v, {}}; }
    static TExprValue ofText(const QString& t) { return {Text, 0, t}; }
};

class TExpression;

// What an expression reads while it is evaluated.
class TExprContext {
public:
    virtual ~TExprContext() = default;
    // Throw Error for names they do not know.
    virtual TExprValue FieldValue(const QString& dataSet, const QString& field) = 0;
    virtual TExprValue Variable(const QString& name) = 0;
    // COUNT (arg null) and SUM over the rows in the cell's scope.
    virtual TExprValue Aggregate(const QString& function, const TExpression* arg) = 0;
};

class TExpression {
public:
    // Throws Error naming the expression when it cannot be parsed.
    explicit TExpression(const QString& text);
    ~TExpression();
    TExpression(TExpression&&) noexcept;
    TExpression& operator=(TExpression&&) noexcept;

    TExprValue Evaluate(TExprContext& context) const;
    const QString& Text() const { return text_; }

    struct Node;

private:
    QString text_;
    std::unique_ptr<Node> root_;
};

// The value as a cell writes it: formatted by `format`, empty for null, and
// empty for a zero (a number, or a text that reads as 0) when hideZeros.
QString FormatExprValue(const TExprValue& value, const TDisplayFormat& format, bool hideZeros);

// A cell text split once into its literal parts and "[expression]" parts, so
// a cell printed on every row is not split and parsed again for each row.
// Each expression is parsed when it is first evaluated; its object then
// stays the same for the life of this text.
class TMemoText {
public:
    explicit TMemoText(const QString& text);
    ~TMemoText();
    TMemoText(TMemoText&&) noexcept;
    TMemoText& operator=(TMemoText&&) noexcept;

    // The text with every expression replaced by its formatted value.
    QString Expand(TExprContext& context, const TDisplayFormat& format, bool hideZeros) const;

private:
    struct Part;
    std::vector<Part> parts_;
};

// The cell text with every "[expression]" replaced by its formatted value.
// Brackets inside quotes or nested brackets stay part of the expression.
QString ExpandMemoText(const QString& text, TExprContext& context, const TDisplayFormat& format,
                       bool hideZeros);

}  // namespace ledgrove
