#pragma once

// The in-memory table the report engine reads: named, typed fields and rows
// appended and posted one at a time.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace ledgrove {

enum TFieldType : std::uint8_t {
    ftString,    // text, up to Size characters
    ftDate,      // day-count date (double)
    ftDateTime,  // day-count date and time (double)
    ftCurrency,  // amount (double)
    ftFloat,
    ftInteger,
};

class TDataSet;

// One column. Values live in the dataset's rows; a field reads and writes
// the current row (or the row being appended).
class TField {
public:
    TField(TDataSet& owner, int index) : owner_(owner), index_(index) {}

    QString FieldName;
    TFieldType DataType = ftString;
    QString DisplayLabel;
    int Size = 0;  // text fields: maximum length; 0 means unlimited

    int Index() const { return index_; }
    bool IsNull() const;
    QVariant Value() const;  // null, double (dates, numbers) or QString
    void SetValue(const QVariant& value);
    void Clear();

    QString AsString() const;
    void SetAsString(const QString& text);
    double AsFloat() const;  // 0 for null
    void SetAsFloat(double value);
    void SetAsDateTime(double dayCount) { SetAsFloat(dayCount); }

private:
    TDataSet& owner_;
    int index_;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Fields can be added only while the dataset is closed.
    TField& AddField(const QString& name, TFieldType type, int size = 0,
                     const QString& displayLabel = QString());
    int FieldCount() const { return int(fields_.size()); }
    TField& Field(int index) const;
    TField* FindField(const QString& name) const;  // ASCII case-insensitive; null if absent
    TField& FieldByName(const QString& name) const;  // throws Error when absent

    void Open();   // an empty table after the first open; rows stay on reopen
    void Close();  // drops every row
    bool Active() const { return active_; }

    // Append starts a new row (at the end); Post stores it, Cancel drops it.
    void Append();
    void Post();
    void Cancel();
    bool Editing() const { return editing_; }

    int RecordCount() const { return int(rows_.size()); }
    // Cursor over the posted rows.
    void First();
    void Next();
    bool Eof() const;
    int RecNo() const { return recNo_; }  // 0-based current row
    void SetRecNo(int row);

    // Nested; while above zero the table tells no views about changes.
    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

    // The value of field `field` in posted row `row`.
    QVariant RowValue(int row, int field) const;

private:
    friend class TField;
    QVariant& current(int field);
    const QVariant* currentConst(int field) const;
    void checkActive() const;

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<QVariant>> rows_;
    std::vector<QVariant> pending_;
    bool active_ = false;
    bool editing_ = false;
    int recNo_ = 0;
    int disabled_ = 0;
};

// The in-memory table of the application: fields are added by name and
// type, then CreateDataSet opens the empty table.
class TClientDataSet final : public TDataSet {
public:
    void CreateDataSet() { Open(); }
};

// A dataset bound to a report under a name ("ReportDB").
class TDBDataset {
public:
    QString UserName;
    TDataSet* DataSet = nullptr;  // not owned
};

}  // namespace ledgrove
