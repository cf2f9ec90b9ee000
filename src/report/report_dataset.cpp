/*
 * Implements the in-memory table: a field keeps only its column index and reads and writes through
 * the owning dataset's current row. That row is the pending one while Append is editing, otherwise
 * the posted row under the cursor. Fields are added before Open; each row is Appended, filled
 * through its fields, then Posted, which moves the cursor onto it.
 */
#include "report/report_dataset.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace ledgrove {

bool TField::IsNull() const
{
    // currentConst gives null on a closed dataset or with the cursor at Eof, so IsNull reports
    // true there instead of throwing.
    const QVariant* v = owner_.currentConst(index_);
    return !v || !v->isValid();
}

QVariant TField::Value() const
{
    const QVariant* v = owner_.currentConst(index_);
    return v ? *v : QVariant();
}

void TField::SetValue(const QVariant& value)
{
    // An invalid variant clears the field.
    if (!value.isValid()) {
        Clear();
        return;
    }
    if (DataType == ftString) {
        SetAsString(value.toString());
        return;
    }
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString
                         ? platform::tryStrToFloat(value.toString()).value_or(0)
                         : value.toDouble(&ok);
    SetAsFloat(d);
}

void TField::Clear()
{
    owner_.current(index_) = QVariant();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid()) return QString();
    if (DataType == ftString) return v.toString();
    return platform::floatToStr(v.toDouble());
}

void TField::SetAsString(const QString& text)
{
    if (DataType != ftString) {
        // Unlike SetValue, text that does not parse throws an Error naming the field instead of
        // storing 0.
        const auto d = platform::tryStrToFloat(text);
        if (!d)
            throw Error(QStringLiteral("'%1' is not a valid value for field '%2'")
                            .arg(text, FieldName));
        SetAsFloat(*d);
        return;
    }
    // Text fields keep at most their size, as the table stores them.
    owner_.current(index_) = Size > 0 ? text.left(Size) : text;
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid()) return 0;
    if (DataType == ftString) return platform::tryStrToFloat(v.toString()).value_or(0);
    return v.toDouble();
}

void TField::SetAsFloat(double value)
{
    if (DataType == ftString) {
        owner_.current(index_) = platform::floatToStr(value);
        return;
    }
    // Integer fields truncate toward zero: 2.7 is stored as 2, -2.7 as -2.
    if (DataType == ftInteger) value = double(qint64(value));
    owner_.current(index_) = value;
}

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

TField& TDataSet::AddField(const QString& name, TFieldType type, int size,
                           const QString& displayLabel)
{
    // Each row's width is fixed at Append from fields_.size(), and fields index rows by position,
    // so columns cannot be added while rows can exist.
    if (active_) throw Error(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    if (name.isEmpty() || FindField(name))
        throw Error(QStringLiteral("Duplicate or empty field name '%1'").arg(name));
    // The index is the field's position in fields_, which is also its column in every row.
    auto field = std::make_unique<TField>(*this, int(fields_.size()));
    field->FieldName = name;
    field->DataType = type;
    field->Size = size;
    field->DisplayLabel = displayLabel.isEmpty() ? name : displayLabel;
    fields_.push_back(std::move(field));
    return *fields_.back();
}

TField& TDataSet::Field(int index) const
{
    if (index < 0 || size_t(index) >= fields_.size())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    return *fields_[size_t(index)];
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_)
        if (platform::sameTextAscii(f->FieldName, name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

void TDataSet::Open()
{
    // Open keeps any rows already present and puts the cursor on the first.
    active_ = true;
    editing_ = false;
    recNo_ = 0;
}

void TDataSet::Close()
{
    active_ = false;
    editing_ = false;
    rows_.clear();
    pending_.clear();
    recNo_ = 0;
}

void TDataSet::checkActive() const
{
    if (!active_) throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::Append()
{
    checkActive();
    // Appending while a row is pending posts that row first, so it is not lost.
    if (editing_) Post();
    pending_.assign(fields_.size(), QVariant());
    editing_ = true;
}

void TDataSet::Post()
{
    checkActive();
    if (!editing_) return;
    // The cursor moves onto the new last row: after three posts RecNo is 2.
    rows_.push_back(std::move(pending_));
    pending_.clear();
    editing_ = false;
    recNo_ = int(rows_.size()) - 1;
}

void TDataSet::Cancel()
{
    pending_.clear();
    editing_ = false;
}

void TDataSet::First()
{
    recNo_ = 0;
}

void TDataSet::Next()
{
    // Next stops at RecordCount, the Eof position one past the last row.
    if (recNo_ < int(rows_.size())) ++recNo_;
}

bool TDataSet::Eof() const
{
    return recNo_ >= int(rows_.size());
}

void TDataSet::SetRecNo(int row)
{
    // Clamped to 0..RecordCount: with 3 rows, SetRecNo(9) gives 3, which is Eof.
    recNo_ = std::clamp(row, 0, int(rows_.size()));
}

void TDataSet::EnableControls()
{
    // Never drops below zero, so an unmatched EnableControls does nothing.
    if (disabled_ > 0) --disabled_;
}

QVariant TDataSet::RowValue(int row, int field) const
{
    // Out-of-range row or field gives an invalid QVariant instead of throwing.
    if (row < 0 || size_t(row) >= rows_.size() || field < 0 || size_t(field) >= fields_.size())
        return QVariant();
    return rows_[size_t(row)][size_t(field)];
}

QVariant& TDataSet::current(int field)
{
    checkActive();
    // While editing, the pending row is current whatever recNo_ holds.
    if (editing_) return pending_[size_t(field)];
    // Throws at Eof, including on an empty table.
    if (recNo_ < 0 || size_t(recNo_) >= rows_.size())
        throw Error(QStringLiteral("The dataset has no current row"));
    return rows_[size_t(recNo_)][size_t(field)];
}

const QVariant* TDataSet::currentConst(int field) const
{
    if (!active_) return nullptr;
    if (editing_) return &pending_[size_t(field)];
    if (recNo_ < 0 || size_t(recNo_) >= rows_.size()) return nullptr;
    return &rows_[size_t(recNo_)][size_t(field)];
}

}  // namespace ledgrove
