#pragma once

// Our INI layer with the platform INI semantics the settings rely on:
// section and key names match ignoring letter case, values are trimmed and
// lose one pair of enclosing quotes when read, and every line the program
// does not touch (comments, blank lines, foreign keys) stays as it was.
// Changes are kept in memory until save(), which replaces the file
// atomically. Files are UTF-8 without a byte-order mark, LF line ends; any
// legacy encoding is read.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrove {

class IniFile {
public:
    // Loads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return fileName_; }

    // Missing key: `def`; a key with an empty value: the empty text.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Stores the value. A line break can't be stored: each CR or LF in a
    // key or value is written as a blank. A value that reading would alter
    // (enclosing blanks or quotes) is written in quotes, and a key that
    // would read as a section header or a comment ("[" or ";" first, after
    // any backslashes) gets a leading backslash, so both read back
    // unchanged.
    void writeString(const QString& section, const QString& key, const QString& value);
    bool valueExists(const QString& section, const QString& key) const;
    void deleteKey(const QString& section, const QString& key);
    // True when the section holds at least one key.
    bool sectionExists(const QString& section) const;
    // Removes the section's header and every line up to the next section.
    void eraseSection(const QString& section);
    QStringList sectionKeys(const QString& section) const;
    QStringList sections() const;

    bool isDirty() const { return dirty_; }
    // Writes the pending changes (nothing when there are none); throws
    // ledgrove::Error when the file can't be written.
    void save();
    // Reads the file again, dropping unsaved changes.
    void reload();

private:
    struct Line {
        enum Kind { Section, Entry, Other } kind = Other;
        QString text;  // the line as it stands in the file
        QString name;  // section name or key
    };

    void refreshIfChangedOnDisk() const;
    void load();
    qsizetype findSection(const QString& section) const;  // index of the header, -1
    qsizetype sectionEnd(qsizetype header) const;         // first line after it
    qsizetype findKey(const QString& section, const QString& key) const;
    static QString valueOf(const Line& line);

    QString fileName_;
    mutable std::vector<Line> lines_;
    bool dirty_ = false;
    // What was on disk when last read or written, to notice outside changes.
    mutable QDateTime stamp_;
    mutable qint64 size_ = -1;
};

}  // namespace ledgrove
