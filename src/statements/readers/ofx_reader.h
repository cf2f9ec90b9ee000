#pragma once

// The reader of the OFX family: OFX 1.x (SGML), OFX 2.x (XML), QFX, QBO,
// OFC and ASO. It scans for a fixed set of tags wherever they stand and
// ignores every other tag.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/dates.h"
#include "platform/line_source.h"
#include "statements/readers/read_outcome.h"
#include "statements/readers/reader_callbacks.h"

namespace ledgrove {

class TOFXParser {
public:
    TOFXParser() = delete;

    // Reads the file's lines into accounts and transactions, hands every
    // transaction over after the whole file is read (account by account) and
    // returns the number of records kept while reading. `outcome`, when
    // given, tells a file without "<OFX>" or "<OFC>" and one that ends before
    // that root's end tag; a record such an end cuts off is not kept.
    // `statementBegun`, when given, tells whether a statement began: a text
    // that only mentions the root's tag ends early without one.
    static std::int32_t ParseStrings(const QStringList& list, const QString& filename,
                                     const TLoadCallback& LoadCallback,
                                     const TImportItemCallback& ViewCallback,
                                     ReadOutcome* outcome = nullptr,
                                     bool* statementBegun = nullptr);
    // The same over lines pulled one at a time; what the source throws
    // passes through, and no transaction is handed over then.
    static std::int32_t ParseLines(platform::LineSource& lines, const QString& filename,
                                   const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   ReadOutcome* outcome = nullptr, bool* statementBegun = nullptr);
    // An OFX date-time text ("YYYYMMDDHHMMSS.XXX[gmt offset:tz name]", any
    // tail may be missing); 0 when it gives no valid date-time. The zone is
    // ignored.
    static platform::DateTime OFXStrToDate(const QString& s);
    // Loads the file through the shared statement-text decoder (an
    // unreadable file counts as no lines) and reads it.
    static std::int32_t ParseFile(const QString& filename, const TLoadCallback& LoadCallback,
                                  const TImportItemCallback& ViewCallback);
};

}  // namespace ledgrove
