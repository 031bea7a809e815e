// --results: each run's document under a name of its own, never over another's, and a folder that
// cannot be used failing the run before its commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "batch/ResultsFolder.h"
#include "fpcontrol/Exception.h"
#include "report/ReportFile.h"
#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

// A host name with a space, a slash and a colon, none of which may reach the file name: each comes
// out as a hyphen, and the family and model follow as 25-1.
RunContext Node7()
{
    RunContext context;
    context.hostName = QStringLiteral("node 7/rack:2");
    context.processor.family = 25;
    context.processor.model_number = 1;
    return context;
}

const QDateTime Second = QDateTime(QDate(2027, 1, 5), QTime(4, 50, 26), QTimeZone::utc());

// An unreadable file gives a text no document here has, so the comparison fails and shows why.
QByteArray Contents(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

TEST(ResultsFolder, RunsOfOneSecondEachGetANameOfTheirOwnAndNoneIsOverwritten)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray folder = QFile::encodeName(root.filePath("made/on/demand"));
    const QByteArray first = WriteResultsDocument(folder, Node7(), "{\"run\": 1}", Second);
    const QByteArray second = WriteResultsDocument(folder, Node7(), "{\"run\": 2}", Second);
    // The trailing slash must not show in the returned path, and the suffix counts on past the -2
    // taken above.
    const QByteArray third = WriteResultsDocument(folder + '/', Node7(), "{\"run\": 3}", Second);
    EXPECT_EQ(first, folder + "/node-7-rack-2_25-1_20270105T045026Z.json");
    EXPECT_EQ(second, folder + "/node-7-rack-2_25-1_20270105T045026Z-2.json");
    EXPECT_EQ(third, folder + "/node-7-rack-2_25-1_20270105T045026Z-3.json");
    EXPECT_EQ(Contents(first), "{\"run\": 1}");
    EXPECT_EQ(Contents(second), "{\"run\": 2}");
    EXPECT_EQ(Contents(third), "{\"run\": 3}");
    // A host without a usable name, and a time given in another zone, still name a file.
    RunContext unnamed;
    // An hour east the clock reads 05:50:26, but the name keeps UTC's 04:50:26. Passing 1 adds no
    // suffix.
    EXPECT_EQ(ResultsFileName(unnamed, Second.toOffsetFromUtc(3600), 1), "host_0-0_20270105T045026Z.json");
}

TEST(ResultsFolder, AFolderThatCannotBeMadeIsAnErrorNamingItAndTheRunDoesNotStart)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray plain = QFile::encodeName(root.filePath("plain"));
    // A regular file where a parent folder is needed makes the creation fail whatever the user's
    // rights.
    WriteFileBytes(plain, "a file, not a folder\n");
    try {
        WriteResultsDocument(plain + "/kept", Node7(), "{}", Second);
        ADD_FAILURE() << "wrote under a file";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "cannot make the results folder '" + plain.toStdString() + "/kept'");
    }
    // The same refusal through the executable: --develop 1.5 would print to standard output, so
    // its emptiness shows that the folder is tried before the command.
    const ChildResult run = RunChild({TRUNC32_BATCH_EXECUTABLE, "--develop", "1.5", "--results", plain.toStdString() + "/kept"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "trunc32bench-batch: cannot make the results folder '" + plain.toStdString() + "/kept'\n");
    EXPECT_EQ(run.out, "") << "no command ran";
}

} // namespace
