// The peak memory of a command-line conversion, measured on the built
// program. Sanitizers multiply memory, so the ceiling holds for the plain
// build only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "support/child_process.h"
#include "support/generated_statement.h"

namespace {

const QByteArray kBinary = LEDGROVE_BINARY_DIR "/src/ledgrove";

// Runs the program in a child that reports, through a pipe, the peak
// resident size of its own child (the program) from getrusage. Returns
// kilobytes, or -1 when the program did not exit with status 0.
long peakKilobytesOfConversion(const QByteArray& input, const QByteArray& output,
                               const QByteArray& home)
{
    const QByteArray errors = home + "/stderr.txt";
    // Everything the children use is made before fork.
    std::vector<QByteArray> envText = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                       "XDG_RUNTIME_DIR=" + home, "QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> env;
    for (QByteArray& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    QByteArray bin = kBinary, in = input, out = output;
    char* argv[] = {bin.data(), in.data(), out.data(), nullptr};

    return ledgrove::test::resultFromChild([&]() -> long {
        const pid_t program = fork();
        if (program == 0) {
            const int log = open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) dup2(log, 2);
            execve(argv[0], argv, env.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (program > 0 && waitpid(program, &status, 0) == program && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0 && getrusage(RUSAGE_CHILDREN, &usage) == 0)
            return usage.ru_maxrss;
        return -1;
    });
}

TEST(ConversionMemoryTest, TwentyThousandTransactionsStayUnderTheCeiling)
{
#ifdef LEDGROVE_UNDER_SANITIZER
    GTEST_SKIP() << "sanitizers multiply the memory a program takes";
#endif
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString input = home.filePath(QStringLiteral("big.ofx"));
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ledgrove::test::generatedOfxStatement(20000));
    }
    const QString output = home.filePath(QStringLiteral("big.csv"));
    const long peak = peakKilobytesOfConversion(QFile::encodeName(input), QFile::encodeName(output),
                                                QFile::encodeName(home.path()));
    ASSERT_GT(peak, 0) << "the conversion failed";
    EXPECT_GT(QFile(output).size(), 20000 * 100) << "every row written";
    // About 70 MB on a plain build, 32 MB of it the program's start; the
    // ceiling leaves room for other machines and libraries, not for keeping
    // formatted copies of every row (which took 112 MB).
    EXPECT_LT(peak, 100 * 1024) << "peak resident size " << peak / 1024 << " MB";
}

}  // namespace
