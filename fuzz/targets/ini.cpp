/*
 * Fuzzes the INI settings file. The input up to its first zero byte becomes the file's text, and
 * each later zero-separated record becomes a write, a key delete or a section erase applied
 * through IniFile, each checked at once. Every section, key list and value is then recorded,
 * covering names from the file and from the changes. The file is saved, and a fresh IniFile over
 * the same path must read all of it back unchanged. Inputs whose decoded text is not valid UTF-16
 * are skipped.
 */
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "framework/settings/ini_file.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "platform/legacy_text.h"

namespace ledgrove::fuzz {

namespace {

struct Change {
    int op = 0;  // 0 write, 1 delete the key, 2 erase the section
    QString section;
    QString key;
    QString value;
};

// Each record's first byte picks the operation by its value modulo 8: 0 deletes, 1 erases,
// anything else writes, so byte 9 gives 9 % 8 = 1, an erase. The rest splits at byte 1 into
// section, key and value; fields that are absent come back empty from QList::value.
std::vector<Change> changesOf(const QByteArray& bytes)
{
    std::vector<Change> out;
    for (const QByteArray& record : bytes.split('\0')) {
        // Two zero bytes in a row, or a trailing zero, give an empty record, which makes no
        // change.
        if (record.isEmpty()) continue;
        const QList<QByteArray> fields = record.mid(1).split('\x01');
        Change c;
        c.op = static_cast<unsigned char>(record[0]) % 8 == 0 ? 1
               : static_cast<unsigned char>(record[0]) % 8 == 1 ? 2
                                                                : 0;
        c.section = QString::fromUtf8(fields.value(0));
        c.key = QString::fromUtf8(fields.value(1));
        c.value = QString::fromUtf8(fields.value(2));
        out.push_back(std::move(c));
    }
    return out;
}

// Every (section, key) the file holds and every one the changes name.
std::vector<std::pair<QString, QString>> namesOf(const IniFile& ini, const std::vector<Change>& changes)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.sectionKeys(section)) out.emplace_back(section, key);
    for (const Change& c : changes) out.emplace_back(c.section, c.key);
    return out;
}

// The form a written value is expected to read back in: each CR and each LF becomes a space.
QString oneLine(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

}  // namespace

int fuzzIni(const std::uint8_t* data, std::size_t size)
{
    // One directory for the whole process; each run truncates and rewrites the same file in it.
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray content = split < 0 ? bytes : bytes.left(split);
    // Text that no UTF-8 file can hold (a lone surrogate of a UTF-16 file)
    // can't survive a save; that is not what this target looks for.
    if (!platform::decodeLegacyText(content).isValidUtf16()) return 0;
    // Without a zero byte there are no changes; split + 1 skips the separator itself.
    const std::vector<Change> changes = changesOf(split < 0 ? QByteArray() : bytes.mid(split + 1));

    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    IniFile ini(path);
    for (const Change& c : changes) {
        if (c.op == 1) {
            ini.deleteKey(c.section, c.key);
        } else if (c.op == 2) {
            ini.eraseSection(c.section);
            FUZZ_CHECK(!ini.sectionExists(c.section));
        } else {
            ini.writeString(c.section, c.key, c.value);
            // The default byte 1 can't equal a written value, since fields are split on that byte,
            // so a key that was not stored fails the check.
            FUZZ_CHECK(ini.readString(c.section, c.key, QStringLiteral("\x01")) == oneLine(c.value));
        }
    }
    // May hold duplicates and pairs that were never stored; for those the recorded value is the
    // default, and the reread file must return the default too.
    const std::vector<std::pair<QString, QString>> names = namesOf(ini, changes);
    const QStringList sections = ini.sections();
    std::vector<QStringList> keys;
    std::vector<QString> values;
    for (const QString& s : sections) keys.push_back(ini.sectionKeys(s));
    for (const auto& [s, k] : names) values.push_back(ini.readString(s, k, QStringLiteral("\x01")));

    // What was written reads back the same from the saved file.
    ini.save();
    const IniFile again(path);
    // QStringList equality is ordered, so the saved file must also keep the section order.
    FUZZ_CHECK(again.sections() == sections);
    for (qsizetype i = 0; i < sections.size(); ++i)
        FUZZ_CHECK(again.sectionKeys(sections[i]) == keys[size_t(i)]);
    for (size_t i = 0; i < names.size(); ++i)
        FUZZ_CHECK(again.readString(names[i].first, names[i].second, QStringLiteral("\x01")) ==
                   values[i]);
    return 0;
}

}  // namespace ledgrove::fuzz
