/*
 * Table test of ProposeOutputFile, which proposes where to write an output file from the
 * statement's path, the last saved path and an extension. With no previous save, the file name
 * keeps the statement's own folder and the folder stays empty. After a save, the name is the bare
 * base name and the folder is the last saved folder with a trailing slash. path() joins folder and
 * name.
 */
#include "app/report/output_file_name.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace ledgrove {
namespace {

TEST(ProposeOutputFile, TheStatementsNameInItsFolderThenInTheFolderSavedTo)
{
    // "a.b.ofx" loses only its last suffix, and "v1.2/statement" gets ".csv" appended because its
    // dot sits in the folder, not the file name; an empty statement yields no name and no path
    // even when a folder is known.
    const struct {
        const char* statement;
        const char* lastSaved;
        const char* ext;
        const char* fileName;
        const char* folder;
        const char* path;
    } cases[] = {
        {"/data/bank/checking.qfx", "", "pdf", "/data/bank/checking.pdf", "",
         "/data/bank/checking.pdf"},
        {"/data/bank/checking.qfx", "/out/old.csv", "pdf", "checking.pdf", "/out/",
         "/out/checking.pdf"},
        {"/data/v1.2/statement", "", "csv", "/data/v1.2/statement.csv", "",
         "/data/v1.2/statement.csv"},
        {"/data/a.b.ofx", "/out/x.pdf", "pdf", "a.b.pdf", "/out/", "/out/a.b.pdf"},
        {"checking.ofx", "", "pdf", "checking.pdf", "", "checking.pdf"},
        // Nothing named: no bare extension, wherever it was saved before.
        {"", "", "pdf", "", "", ""},
        {"", "/out/old.pdf", "pdf", "", "/out/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " after " + c.lastSaved);
        const ProposedOutput p =
            ProposeOutputFile(QString::fromUtf8(c.statement), QString::fromUtf8(c.lastSaved),
                              QString::fromUtf8(c.ext));
        EXPECT_EQ(p.fileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(p.folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(p.path(), QString::fromUtf8(c.path));
    }
}

}  // namespace
}  // namespace ledgrove
