/*
 * Parses report expressions into a tree and evaluates it against a TExprContext, which supplies
 * field values, variables and aggregates. The recursive-descent Parser ranks + and - below * and
 * /, below unary signs, below primaries: parenthesised sums, quoted text, numbers, field
 * references, SUM and COUNT calls and bare variable names. Values carry a kind (null, number, date
 * or text) that decides how operators combine them. TMemoText splits memo text into literal runs
 * and bracketed expressions, parses each expression on its first Expand and formats the results
 * through FormatExprValue.
 */
#include "report/report_expression.h"

#include <cmath>
#include <vector>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/picture_format.h"
#include "platform/text.h"

namespace ledgrove {

// Which members are used depends on kind: Binary keeps its operator in a and operands in left and
// right, Negate only left, Field the dataset in a and the field in b, Aggregate the upper-cased
// function name in a.
struct TExpression::Node {
    enum Kind : std::uint8_t { Literal, Field, Variable, Negate, Binary, Aggregate };
    Kind kind = Literal;
    TExprValue value;  // Literal
    QString a;         // dataset, variable or function name; operator
    QString b;         // field name
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    std::unique_ptr<TExpression> arg;  // Aggregate argument (SUM)
};

namespace {

using Node = TExpression::Node;

// Besides ASCII letters, digits and underscore, '#' may appear in names.
bool isIdentChar(QChar c)
{
    return platform::isAsciiLetter(c) || platform::isDigit(c) || c == QLatin1Char('_') ||
           c == QLatin1Char('#');
}

class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    // Text left over after a complete sum, as in "1 2", fails.
    std::unique_ptr<Node> parseAll()
    {
        auto node = parseSum();
        skipBlanks();
        if (i_ < s_.size()) fail();
        return node;
    }

    // The text of an aggregate's argument, up to its closing parenthesis.
    QString argumentText()
    {
        // Scans without parsing, stopping at the first ')' or ',' outside nested parentheses and
        // leaving i_ on it. For "a*(b+c), band)" it returns "a*(b+c)" with i_ on the comma; quoted
        // runs are skipped whole, so a ')' inside quotes does not end the argument.
        const qsizetype from = i_;
        int depth = 0;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                skipQuoted(c);
                continue;
            }
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')') || (c == QLatin1Char(',') && depth == 0)) {
                if (depth == 0) return s_.mid(from, i_ - from);
                // The ')' closing a nested group lowers the depth; a comma inside nested
                // parentheses is passed over.
                if (c == QLatin1Char(')')) --depth;
            }
            ++i_;
        }
        // The text ended before the argument's closing parenthesis.
        fail();
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Invalid expression in the report: %1").arg(s_));
    }

    // Every character at or below 0x20, control characters included, counts as blank.
    void skipBlanks()
    {
        while (i_ < s_.size() && s_[i_].unicode() <= 0x20) ++i_;
    }

    bool accept(QChar c)
    {
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!accept(c)) fail();
    }

    void skipQuoted(QChar quote)
    {
        // A doubled quote such as 'it''s' is scanned as two adjacent quoted runs, which spans the
        // same text as quoted() consumes.
        ++i_;
        while (i_ < s_.size() && s_[i_] != quote) ++i_;
        if (i_ >= s_.size()) fail();
        ++i_;
    }

    QString quoted(QChar quote)
    {
        // A doubled quote inside stands for one.
        QString out;
        // i_ starts on the opening quote; 'it''s' yields it's and leaves i_ after the closing
        // quote.
        ++i_;
        while (true) {
            if (i_ >= s_.size()) fail();
            if (s_[i_] == quote) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
                    out += quote;
                    i_ += 2;
                    continue;
                }
                ++i_;
                return out;
            }
            out += s_[i_++];
        }
    }

    QString identifier()
    {
        skipBlanks();
        const qsizetype from = i_;
        while (i_ < s_.size() && isIdentChar(s_[i_])) ++i_;
        // No identifier character here, as on "*" or "]", is a syntax error.
        if (i_ == from) fail();
        return s_.mid(from, i_ - from);
    }

    std::unique_ptr<Node> binary(QString op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->a = std::move(op);
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    // Left-associative: "10-3-2" builds (10-3)-2, giving 5.
    std::unique_ptr<Node> parseSum()
    {
        auto node = parseProduct();
        while (true) {
            if (accept(QLatin1Char('+')))
                node = binary(QStringLiteral("+"), std::move(node), parseProduct());
            else if (accept(QLatin1Char('-')))
                node = binary(QStringLiteral("-"), std::move(node), parseProduct());
            else
                return node;
        }
    }

    std::unique_ptr<Node> parseProduct()
    {
        auto node = parseUnary();
        while (true) {
            if (accept(QLatin1Char('*')))
                node = binary(QStringLiteral("*"), std::move(node), parseUnary());
            else if (accept(QLatin1Char('/')))
                node = binary(QStringLiteral("/"), std::move(node), parseUnary());
            else
                return node;
        }
    }

    std::unique_ptr<Node> parseUnary()
    {
        // Signs bind tighter than * and /, so "-2*3" is (-2)*3; a leading '+' is dropped.
        if (accept(QLatin1Char('-'))) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Negate;
            n->left = parseUnary();
            return n;
        }
        if (accept(QLatin1Char('+'))) return parseUnary();
        return parsePrimary();
    }

    std::unique_ptr<Node> fieldRef(const QString& dataSet)
    {
        skipBlanks();
        // The field name must be double-quoted, as in ReportDB."Amount".
        if (i_ >= s_.size() || s_[i_] != QLatin1Char('"')) fail();
        auto n = std::make_unique<Node>();
        n->kind = Node::Field;
        n->a = dataSet;
        n->b = quoted(QLatin1Char('"'));
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        skipBlanks();
        if (i_ >= s_.size()) fail();
        const QChar c = s_[i_];
        if (c == QLatin1Char('(')) {
            ++i_;
            auto n = parseSum();
            expect(QLatin1Char(')'));
            return n;
        }
        if (c == QLatin1Char('\'')) {
            auto n = std::make_unique<Node>();
            n->value = TExprValue::ofText(quoted(c));
            return n;
        }
        // The angle-bracket form <ReportDB."Amount">, with the closing '>' required.
        if (c == QLatin1Char('<')) {
            ++i_;
            const QString ds = identifier();
            expect(QLatin1Char('.'));
            auto n = fieldRef(ds);
            expect(QLatin1Char('>'));
            return n;
        }
        if (platform::isDigit(c) || c == QLatin1Char('.')) {
            const qsizetype from = i_;
            while (i_ < s_.size() && (platform::isDigit(s_[i_]) || s_[i_] == QLatin1Char('.')))
                ++i_;
            // Digits and dots only, checked with '.' as the decimal point, so "1.2.3" fails; there
            // is no exponent.
            const auto v = platform::tryStrToFloat(s_.mid(from, i_ - from), QLatin1Char('.'));
            if (!v) fail();
            auto n = std::make_unique<Node>();
            n->value = TExprValue::ofNumber(*v);
            return n;
        }
        const QString name = identifier();
        // After a name, '.' makes a field reference, '(' a function call, anything else a
        // variable.
        if (accept(QLatin1Char('.'))) return fieldRef(name);
        if (accept(QLatin1Char('('))) {
            // Upper-cased, so sum( and Sum( match as well.
            const QString fn = platform::upperAscii(name);
            auto n = std::make_unique<Node>();
            n->kind = Node::Aggregate;
            n->a = fn;
            if (fn == QLatin1String("SUM")) {
                // SUM's argument is kept as text and parsed into its own TExpression here, so a
                // bad argument throws at parse time; evaluating it is left to ctx.Aggregate.
                n->arg = std::make_unique<TExpression>(argumentText());
            } else if (fn == QLatin1String("COUNT")) {
                // An optional band name; there is one data band to count.
                skipBlanks();
                // A band name, if present, is consumed and ignored; COUNT keeps a null arg.
                if (i_ < s_.size() && s_[i_] != QLatin1Char(')')) identifier();
            } else {
                throw Error(QStringLiteral("Unknown function %1 in the report expression: %2")
                                .arg(name, s_));
            }
            // Further arguments (band, flags) name what we already know.
            while (accept(QLatin1Char(','))) argumentText();
            expect(QLatin1Char(')'));
            return n;
        }
        // Any other name is a variable, looked up by ctx.Variable at evaluation.
        auto n = std::make_unique<Node>();
        n->kind = Node::Variable;
        n->a = name;
        return n;
    }

    // Refers to the text being parsed, which must outlive the parser; TExpression passes its own
    // text_.
    const QString& s_;
    qsizetype i_ = 0;
};

// Text form of a value: numbers through floatToStr, dates through dateToStr, null as an empty
// string.
QString plainText(const TExprValue& v)
{
    switch (v.kind) {
    case TExprValue::Null:
        return QString();
    case TExprValue::Number:
        return platform::floatToStr(v.number);
    case TExprValue::Date:
        return platform::dateToStr(v.number);
    case TExprValue::Text:
        return v.text;
    }
    return QString();
}

// Null counts as 0 and a date as its day count; text that does not parse as a number throws.
double asNumber(const TExprValue& v, const QString& expr)
{
    switch (v.kind) {
    case TExprValue::Null:
        return 0;
    case TExprValue::Number:
    case TExprValue::Date:
        return v.number;
    case TExprValue::Text:
        if (const auto d = platform::tryStrToFloat(v.text)) return *d;
        break;
    }
    throw Error(QStringLiteral("'%1' is not a number in the report expression: %2")
                    .arg(v.text, expr));
}

TExprValue evaluate(const Node& n, TExprContext& ctx, const QString& expr)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Field:
        return ctx.FieldValue(n.a, n.b);
    case Node::Variable:
        return ctx.Variable(n.a);
    case Node::Aggregate:
        return ctx.Aggregate(n.a, n.arg.get());
    case Node::Negate: {
        const TExprValue v = evaluate(*n.left, ctx, expr);
        // Negating null stays null instead of becoming 0.
        if (v.kind == TExprValue::Null) return v;
        return TExprValue::ofNumber(-asNumber(v, expr));
    }
    case Node::Binary: {
        const TExprValue l = evaluate(*n.left, ctx, expr);
        const TExprValue r = evaluate(*n.right, ctx, expr);
        // Every operator is one character, so its first one decides.
        const QChar op = n.a[0];
        // '+' with a text operand on either side concatenates: 'Total ' + 5 joins the text with
        // floatToStr's form of 5, and a null side adds nothing.
        if (op == QLatin1Char('+') &&
            (l.kind == TExprValue::Text || r.kind == TExprValue::Text))
            return TExprValue::ofText(plainText(l) + plainText(r));
        // Otherwise both sides must be numeric; a null side counts as 0, so null - 3 gives -3.
        const double a = asNumber(l, expr);
        const double b = asNumber(r, expr);
        double result = 0;
        if (op == QLatin1Char('+'))
            result = a + b;
        else if (op == QLatin1Char('-'))
            result = a - b;
        else if (op == QLatin1Char('*'))
            result = a * b;
        else {
            // A zero divisor throws instead of producing an infinity.
            if (b == 0) throw Error(QStringLiteral("Division by zero in the report expression: %1").arg(expr));
            result = a / b;
        }
        // A date moved by a number of days stays a date.
        const bool date = (l.kind == TExprValue::Date) != (r.kind == TExprValue::Date) &&
                          (op == QLatin1Char('+') || op == QLatin1Char('-'));
        return date ? TExprValue::ofDate(result) : TExprValue::ofNumber(result);
    }
    }
    return {};
}

// Numbers and text that parse to zero count as zero; dates and null never do.
bool isZero(const TExprValue& v)
{
    if (v.kind == TExprValue::Number) return v.number == 0;
    if (v.kind == TExprValue::Text) {
        const auto d = platform::tryStrToFloat(v.text);
        return d && *d == 0;
    }
    return false;
}

}  // namespace

// Parsed here, so a malformed text throws Error from the constructor.
TExpression::TExpression(const QString& text) : text_(text)
{
    Parser parser(text_);
    root_ = parser.parseAll();
}

TExpression::~TExpression() = default;
TExpression::TExpression(TExpression&&) noexcept = default;
TExpression& TExpression::operator=(TExpression&&) noexcept = default;

TExprValue TExpression::Evaluate(TExprContext& context) const
{
    return evaluate(*root_, context, text_);
}

// Null and, with hideZeros, zero values give empty text. A numeric format applies only to numbers,
// a date format to dates and numbers ("ddddd" when none is given); anything else falls back to
// plainText.
QString FormatExprValue(const TExprValue& value, const TDisplayFormat& format, bool hideZeros)
{
    if (value.kind == TExprValue::Null) return QString();
    if (hideZeros && isZero(value)) return QString();
    switch (format.Kind) {
    case fkNumeric:
        if (value.kind == TExprValue::Number)
            return platform::formatNumberSpec(format.FormatStr, value.number);
        break;
    case fkDateTime:
        if (value.kind == TExprValue::Date || value.kind == TExprValue::Number)
            return platform::formatDateTime(
                format.FormatStr.isEmpty() ? QStringLiteral("ddddd") : format.FormatStr,
                value.number);
        break;
    case fkText:
        break;
    }
    return plainText(value);
}

// parsed is mutable so the const Expand can parse on first use and keep the result.
struct TMemoText::Part {
    QString text;  // literal text, or the expression's source
    bool isExpression = false;
    mutable std::unique_ptr<TExpression> parsed;
};

// "Total: [SUM(<DB."Amount">)] EUR" splits into the literal "Total: ", the expression
// SUM(<DB."Amount">) and the literal " EUR". Brackets inside quotes are not counted, and nested
// brackets must balance.
TMemoText::TMemoText(const QString& text)
{
    qsizetype i = 0;
    qsizetype literalStart = 0;
    const qsizetype n = text.size();
    auto addLiteral = [&](qsizetype end) {
        if (end > literalStart) parts_.push_back(Part{text.mid(literalStart, end - literalStart), false, nullptr});
    };
    while (i < n) {
        if (text[i] != QLatin1Char('[')) {
            ++i;
            continue;
        }
        // Find the matching bracket; quotes and nested brackets belong inside.
        qsizetype j = i + 1;
        int depth = 1;
        QChar quote;
        while (j < n) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote) quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
            ++j;
        }
        // An unclosed bracket is plain text.
        if (j >= n) break;
        // The literal run before the bracket, when not empty.
        addLiteral(i);
        parts_.push_back(Part{text.mid(i + 1, j - i - 1), true, nullptr});
        i = j + 1;
        literalStart = i;
    }
    // The tail, including any unclosed bracket left after the break: "a [b" stays one literal "a
    // [b".
    addLiteral(n);
}

TMemoText::~TMemoText() = default;
TMemoText::TMemoText(TMemoText&&) noexcept = default;
TMemoText& TMemoText::operator=(TMemoText&&) noexcept = default;

QString TMemoText::Expand(TExprContext& context, const TDisplayFormat& format,
                          bool hideZeros) const
{
    // Plain text with no expression is returned as it stands.
    if (parts_.size() == 1 && !parts_.front().isExpression) return parts_.front().text;
    QString out;
    for (const Part& part : parts_) {
        if (!part.isExpression) {
            out += part.text;
            continue;
        }
        // A parse error throws from Expand and leaves parsed null, so the next Expand tries again.
        if (!part.parsed) part.parsed = std::make_unique<TExpression>(part.text);
        // Every expression in the memo uses the same format and hideZeros.
        out += FormatExprValue(part.parsed->Evaluate(context), format, hideZeros);
    }
    return out;
}

QString ExpandMemoText(const QString& text, TExprContext& context, const TDisplayFormat& format,
                       bool hideZeros)
{
    // A fresh TMemoText each call, so its expressions are parsed again every time.
    return TMemoText(text).Expand(context, format, hideZeros);
}

}  // namespace ledgrove
