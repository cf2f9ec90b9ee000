#include "framework/settings/ini_file.h"

#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/legacy_text.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks would split the entry; other control characters are harmless.
QString oneLine(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c == u'\r' || c == u'\n') c = u' ';
    return r;
}

QString cleanKey(const QString& key)
{
    // "=" would end the key early; blanks around it are not kept by readers.
    QString k = platform::trim(oneLine(key));
    k.replace(u'=', u'_');
    return k;
}

// A key the reader would take for a section header or a comment gets a
// leading backslash, and so does one that already reads as escaped, so
// every key reads back as written. Ordinary keys are stored as they are.
bool escapedShape(const QString& key)
{
    qsizetype i = 0;
    while (i < key.size() && key[i] == u'\\') ++i;
    return i < key.size() && (key[i] == u'[' || key[i] == u';');
}

QString storedKey(const QString& key)
{
    return escapedShape(key) ? u'\\' + key : key;
}

QString keyOfLine(const QString& name)
{
    return name.startsWith(u'\\') && escapedShape(name) ? name.mid(1) : name;
}

QString cleanSection(const QString& section)
{
    // "]" would end the header early; the name is trimmed after it goes, as
    // reading the header trims it.
    QString s = oneLine(section);
    s.remove(u']');
    return platform::trim(s);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// A value that the reader would change is protected by one pair of quotes.
QString storedValue(const QString& value)
{
    const QString v = oneLine(value);
    if (v.isEmpty()) return v;
    const bool blankEdge = v.front().unicode() <= 0x20 || v.back().unicode() <= 0x20;
    const bool quoted = v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
    if (blankEdge || quoted) return u'"' + v + u'"';
    return v;
}

}  // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName)
{
    load();
}

void IniFile::load()
{
    lines_.clear();
    dirty_ = false;
    const QFileInfo info(fileName_);
    stamp_ = info.exists() ? info.lastModified() : QDateTime();
    size_ = info.exists() ? info.size() : -1;
    if (fileName_.isEmpty() || !info.isFile()) return;
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QStringList text = platform::splitLines(platform::decodeLegacyText(f.readAll()));
    for (const QString& raw : text) {
        Line line;
        line.text = raw;
        const QString t = platform::trim(raw);
        if (t.startsWith(u'[')) {
            line.kind = Line::Section;
            const qsizetype close = t.indexOf(u']');
            line.name = platform::trim(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        } else if (!t.startsWith(u';') && t.contains(u'=')) {
            line.kind = Line::Entry;
            line.name = keyOfLine(platform::trim(t.left(t.indexOf(u'='))));
        }
        lines_.push_back(line);
    }
}

void IniFile::reload()
{
    load();
}

void IniFile::refreshIfChangedOnDisk() const
{
    // Another program (or another store on the same file) may have written
    // it; unsaved changes of our own win.
    if (dirty_) return;
    const QFileInfo info(fileName_);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (stamp != stamp_ || size != size_) const_cast<IniFile*>(this)->load();
}

qsizetype IniFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return qsizetype(i);
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    size_t i = size_t(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section) ++i;
    return qsizetype(i);
}

qsizetype IniFile::findKey(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0) return -1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == Line::Entry && sameName(lines_[size_t(i)].name, key))
            return i;
    return -1;
}

QString IniFile::valueOf(const Line& line)
{
    QString v = platform::trim(line.text.mid(line.text.indexOf(u'=') + 1));
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return v;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    refreshIfChangedOnDisk();
    const qsizetype i = findKey(cleanSection(section), cleanKey(key));
    return i < 0 ? def : valueOf(lines_[size_t(i)]);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    refreshIfChangedOnDisk();
    const QString s = cleanSection(section);
    const QString k = cleanKey(key);
    const QString text = storedKey(k) + u'=' + storedValue(value);
    const qsizetype existing = findKey(s, k);
    if (existing >= 0) {
        // The line is written with the new spelling, so it is listed so too.
        lines_[size_t(existing)] = Line{Line::Entry, text, k};
    } else {
        qsizetype header = findSection(s);
        if (header < 0) {
            lines_.push_back({Line::Section, u'[' + s + u']', s});
            header = qsizetype(lines_.size()) - 1;
        }
        // After the section's last non-blank line.
        qsizetype at = sectionEnd(header);
        while (at > header + 1 && platform::trim(lines_[size_t(at - 1)].text).isEmpty()) --at;
        lines_.insert(lines_.begin() + at, Line{Line::Entry, text, k});
    }
    dirty_ = true;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    refreshIfChangedOnDisk();
    return findKey(cleanSection(section), cleanKey(key)) >= 0;
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    refreshIfChangedOnDisk();
    const qsizetype i = findKey(cleanSection(section), cleanKey(key));
    if (i < 0) return;
    lines_.erase(lines_.begin() + i);
    dirty_ = true;
}

bool IniFile::sectionExists(const QString& section) const
{
    return !sectionKeys(section).isEmpty();
}

void IniFile::eraseSection(const QString& section)
{
    refreshIfChangedOnDisk();
    const QString s = cleanSection(section);
    for (qsizetype header = findSection(s); header >= 0; header = findSection(s)) {
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        dirty_ = true;
    }
}

QStringList IniFile::sectionKeys(const QString& section) const
{
    refreshIfChangedOnDisk();
    QStringList keys;
    const qsizetype header = findSection(cleanSection(section));
    if (header < 0) return keys;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == Line::Entry) keys << lines_[size_t(i)].name;
    return keys;
}

QStringList IniFile::sections() const
{
    refreshIfChangedOnDisk();
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Line::Section) out << l.name;
    return out;
}

void IniFile::save()
{
    if (!dirty_) return;
    QByteArray data;
    for (const Line& l : lines_) data += l.text.toUtf8() + '\n';
    platform::writeFileAtomically(fileName_, data);
    dirty_ = false;
    const QFileInfo info(fileName_);
    stamp_ = info.lastModified();
    size_ = info.size();
}

}  // namespace ledgrove
