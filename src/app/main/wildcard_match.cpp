/*
 * Turns command-line file patterns into existing files. Pattern and name are case-folded one code
 * point at a time, then walked together with one backtracking point at the last "*".
 * expandFilePattern splits at the last "/", lists that folder, keeps matching names, sorts them
 * and keeps only regular files.
 */
#include "app/main/wildcard_match.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ledgrove {

namespace {

QList<uint> folded(const QString& s)
{
    QList<uint> out = s.toUcs4();
    // Each code point folds to exactly one, so "ß" does not match "ss".
    for (uint& c : out) c = QChar::toCaseFolded(c);
    return out;
}

}  // namespace

bool hasWildcards(const QString& pattern)
{
    return pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
}

bool wildcardMatches(const QString& pattern, const QString& name)
{
    // Whole characters, so "?" also stands for one character outside the BMP.
    const QList<uint> p = folded(pattern);
    const QList<uint> n = folded(name);
    qsizetype pi = 0, ni = 0;
    qsizetype starP = -1, starN = 0;
    while (ni < n.size()) {
        // A "*" records where it stood and where the name was, and first matches nothing; a later
        // mismatch comes back to it and lets it take one more character. For "a*c" against "abbc"
        // the star takes "b", then "bb", before "c" matches the last character.
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

QStringList expandFilePattern(const QString& pattern)
{
    const int slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = pattern.left(slash + 1);
    const QString namePattern = pattern.mid(slash + 1);
    if (namePattern.isEmpty()) return {};
    // A plain name is that one file, spelt as given: on a file system that
    // tells letter cases apart, "A.OFX" is not "a.ofx".
    if (!hasWildcards(namePattern))
        return QFileInfo(pattern).isFile() ? QStringList{pattern} : QStringList();

    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) { return !wildcardMatches(namePattern, n); }),
                names.end());
    // Names that differ only in letter case are ordered by exact comparison, so the result order
    // never depends on the listing order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    QStringList files;
    for (const QString& n : names) {
        const QString path = folder + n;
        if (QFileInfo(path).isFile()) files.append(path);
    }
    return files;
}

}  // namespace ledgrove
