#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>

#include "targets/fuzz_targets.h"

namespace ledgrove::fuzz {
namespace {

// Every input a fuzz run once broke goes through its target again; a
// broken invariant aborts, so the file is named before it runs.
TEST(FuzzRegressions, KeptInputsRunClean)
{
    const QDir root(QStringLiteral(LEDGROVE_FUZZ_REGRESSIONS_DIR));
    for (const FuzzTarget& target : kFuzzTargets) {
        const QDir dir(root.filePath(QString::fromLatin1(target.name)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            SCOPED_TRACE(path.toStdString());
            std::fprintf(stderr, "%s\n", qPrintable(path));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                 std::size_t(data.size())),
                      0);
        }
    }
}

}  // namespace
}  // namespace ledgrove::fuzz
