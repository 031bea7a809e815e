/*
 * Tests saving a report from two sides: the writing functions called directly, and the main
 * window's save dialog driven by code. The direct tests turn a thrown Exception into its message,
 * compare it, and read the target back to see what is really on disk. The dialog tests share a
 * fixture that owns the window, collects error texts in a list, and works on the open dialog from
 * timers, because the click that opens it does not return until the dialog is closed. The files
 * they create live in a temporary folder per test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "fpcontrol/Exception.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/ReportView.h"
#include "report/ReportFile.h"

using namespace trunc32;

namespace {

// A file that cannot be opened gives the marker "<missing>" while an empty one gives no bytes, so
// comparing with an empty array also proves that the file exists.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces what the file held. ASSERT_TRUE needs a function returning void, and on failure it
// leaves only this helper: the calling test goes on.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Turns the outcome into a text to compare. A save that unexpectedly succeeds gives "no
// exception", which matches none of the expected messages; an exception of another type is not
// caught here and fails the test by itself.
std::string WriteError(const QString& path, const QStringList& lines)
{
    try {
        WriteReportFile(path, lines);
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no exception";
}

TEST(ReportFile, EndsEveryLineWithCrLfInTheLocaleEncodingWithoutFraming)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    WriteReportFile(path, {"L1", "L2"});
    EXPECT_EQ(Contents(path), QByteArray("L1\r\nL2\r\n"));

    WriteReportFile(path, {"Z\u00fcrich\tDouble\t3"});
    // The expected bytes are UTF-8: the single character U+00FC becomes C3 BC, so the test needs a
    // UTF-8 locale. The escape \xbc ends before the r, which is no hex digit.
    EXPECT_EQ(Contents(path), QByteArray("Z\xc3\xbcrich\tDouble\t3\r\n"));

    // No lines still means a save: the file stays, but the line written before is gone.
    WriteReportFile(path, {});
    EXPECT_EQ(Contents(path), QByteArray());
}

TEST(ReportFile, APathThatCannotBeCreatedRaisesWithThePathAndTouchesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no such folder/report.txt");
    EXPECT_EQ(WriteError(missing, {"L1"}), "Cannot create file " + missing.toStdString() + ": No such file or directory");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no such folder")));

    const QByteArray version = Contents("/proc/version");
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // system's reason after the colon open.
    EXPECT_EQ(WriteError("/proc/version", {"L1"}).rfind("Cannot create file /proc/version: ", 0), 0u);
    EXPECT_EQ(Contents("/proc/version"), version);

    EXPECT_EQ(WriteError(dir.path(), {"L1"}), "Cannot create file " + dir.path().toStdString() + ": Is a directory");
}

// A write that fails part-way (here: beyond the process's file size limit) leaves the previous
// report in place instead of a truncated file. SIGXFSZ keeps its default action, which would end
// this process: the writer itself turns it into a failed write.
TEST(ReportFile, AFailedWriteLeavesAnExistingFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    Put(path, "the previous report\r\n");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit small = saved;
    // Each line is 31 characters plus CR LF, so 100 lines make 3300 bytes and the limit of 64 is
    // hit within the second. Only the soft limit is lowered, because an unprivileged process could
    // not raise the hard one again.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = WriteError(path, QStringList(100, "Trunc32ExtendedRVN1\tExtended\t17"));
    // The limit holds for the whole process, so it is restored before any check can print or leave
    // the test.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(message, "Failed to Save Stream: " + path.toStdString() + ": File too large");
    EXPECT_EQ(Contents(path), QByteArray("the previous report\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"report.txt"}));
}

// A FIFO whose reader stops reading: the save fails after 2 s without progress, naming how much
// went through; told to wait, it says so once and goes on when the reader reads again.
TEST(ReportFile, AFifoThatTakesNoDataFor2sFailsWithTheBytesWrittenOrIsWaitedForWithANote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opened without blocking, the read end needs no writer to be there yet, and later reads of an
    // empty pipe return at once. It must be open before the save, which otherwise finds a FIFO
    // nobody reads.
    const int reader = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const auto closeReader = qScopeGuard([reader] { close(reader); });
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    // More than the pipe can hold while nobody reads, so the write stalls when the pipe is full.
    // With a capacity of 65536 the message reads "after 65536 of 165536 bytes".
    const QByteArray bytes(capacity + 100'000, 'x');

    QElapsedTimer clock;
    clock.start();
    try {
        WriteFileBytes(QFile::encodeName(path), bytes);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Failed to Save Stream: %1: took no data for 2 s after %2 of %3 bytes")
                                       .arg(path)
                                       .arg(capacity)
                                       .arg(bytes.size())
                                       .toStdString());
    }
    // Less than 2 s would mean giving up too early, 3 s or more that the wait went on past the
    // first period without progress.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 3000);

    // Drain what the failed save left, then read again only after 2.5 s.
    char sink[65536];
    // Stops at 0 (empty, no writer) or -1. Bytes left in the pipe would let the second save write
    // less than the full capacity before it stalls, and the count in its note would differ.
    while (read(reader, sink, sizeof sink) > 0) {
    }
    QByteArray received;
    // The pause of 2.5 s lies between one waiting period and two, so exactly one note is due.
    // Until the join, received and sink belong to this thread alone.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        while (received.size() < bytes.size()) {
            pollfd ready = {reader, POLLIN, 0};
            // Waits up to a second for data instead of spinning. An empty pipe with an open writer
            // gives EAGAIN and the loop tries again; a read of 0 means the writer has closed, and
            // the loop ends.
            poll(&ready, 1, 1000);
            const ssize_t got = read(reader, sink, sizeof sink);
            if (got > 0)
                received.append(sink, got);
            else if (got == 0 || errno != EAGAIN)
                break;
        }
    });
    QStringList notes;
    SaveOptions options;
    // With this callback set, a stall is reported through it and the save goes on, where the call
    // above without options threw.
    options.waiting = [&notes](const QString& note) { notes.append(note); };
    EXPECT_NO_THROW(WriteFileBytes(QFile::encodeName(path), bytes, options));
    // Must come before received is read. EXPECT_NO_THROW catches a failing save, so the join is
    // reached then too; destroying an unjoined thread would end the process.
    late.join();
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_EQ(notes, QStringList({QStringLiteral("%1 took no data for 2 s after %2 of %3 bytes: waiting")
                                      .arg(path)
                                      .arg(capacity)
                                      .arg(bytes.size())}));
}

TEST(ReportFile, TheEarlyCheckRefusesAFolderAndAMissingOneWithTheReason)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Gives the check's message, or "accepted" if it returns normally. Nothing is written, so the
    // refusals come from the check alone.
    const auto refusal = [](const QByteArray& path) -> std::string {
        try {
            CheckReportTarget(path);
        } catch (const Exception& error) {
            return error.Message();
        }
        return "accepted";
    };
    EXPECT_EQ(refusal(folder), "Cannot create file " + folder.toStdString() + ": Is a directory");
    EXPECT_EQ(refusal(folder + "/missing/r.txt"), "Cannot create file " + folder.toStdString() + "/missing/r.txt: No such file or directory");
    EXPECT_EQ(refusal(folder + "/new.txt"), "accepted");
}

// Drives the window's real save dialog: while it is open, look runs and then acts on it.
class SaveDialogDriver : public testing::Test {
protected:
    // Routes error texts into shownErrors for the life of the fixture and fills the report with
    // two lines, which a successful save writes as "L1\r\nL2\r\n".
    SaveDialogDriver()
    {
        presenter_.emplace(ErrorPresenter(), [this](const QString& text) { shownErrors.append(text); });
        form.ReportRichEdit->Append("L1");
        form.ReportRichEdit->Append("L2");
    }

    // Clicks the save button and runs act on the dialog once it shows.
    void ClickSave(const std::function<void(QFileDialog&)>& act)
    {
        bool ran = false;
        // Queued before the click, because click() stays in the dialog's own event loop and the
        // timer fires there. For the same reason act has to close the dialog, or the click never
        // returns. If the dialog is not visible, the assertion leaves the lambda with ran still
        // false.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(form.SaveDialog1->isVisible());
            ran = true;
            act(*form.SaveDialog1);
        });
        form.SaveReportSpeedButton->click();
        EXPECT_TRUE(ran) << "the save dialog did not show";
    }

    static QString ProposedName(QFileDialog& dialog)
    {
        // This is the object name of the edit in Qt's own file dialog; a native system dialog has
        // no such child.
        return dialog.findChild<QLineEdit*>("fileNameEdit")->text();
    }

    static void Choose(QFileDialog& dialog, const QString& path)
    {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs, with its overwrite question.
        static_cast<QDialog&>(dialog).accept();   // as the Save button does
    }

    // Answers the overwrite question that shows after accepting.
    static void AnswerOverwrite(QMessageBox::StandardButton answer, bool* asked)
    {
        // Has to be called before Choose, since accepting blocks in the question's event loop and
        // only a timer already queued can answer it. If no message box is active, asked keeps its
        // value.
        QTimer::singleShot(0, [answer, asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            *asked = true;
            box->button(answer)->click();
        });
    }

    TMainForm form;
    QStringList shownErrors;
    // Optional so that the constructor body can fill it. It is declared after shownErrors and
    // therefore destroyed first, so the callback goes before the list it appends to.
    std::optional<Seam<void(const QString&)>::Override> presenter_;
    QTemporaryDir dir;
};

TEST_F(SaveDialogDriver, ProposesTheNameInTheProgramsFolderOnEveryClick)
{
    // Both sides are made canonical, so a program folder reached through a symbolic link still
    // compares equal.
    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // The first round leaves another folder and name behind and cancels; the second shows that
    // neither is carried over.
    for (int click = 0; click < 2; ++click) {
        ClickSave([&](QFileDialog& dialog) {
            EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), programFolder) << "click " << click;
            EXPECT_EQ(ProposedName(dialog), "Trunc32BenchReport.Txt") << "click " << click;
            EXPECT_EQ(dialog.nameFilters(), QStringList({"Text files (*.txt)"}));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog.isSizeGripEnabled());
            // Somewhere else, under another name, and then cancelled.
            dialog.setDirectory(dir.path());
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText("elsewhere.txt");
            dialog.reject();
        });
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(SaveDialogDriver, CancellingWritesNothingAndLeavesAnExistingFileUntouched)
{
    const QString path = dir.filePath("kept.txt");
    Put(path, "older");
    ClickSave([&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(path);
        dialog.reject();
    });
    EXPECT_EQ(Contents(path), QByteArray("older"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.txt"}));
}

TEST_F(SaveDialogDriver, WritesTheChosenFileAsTypedWithoutAddingASuffix)
{
    const QString path = dir.filePath("report");
    // The name has no suffix although the dialog's filter is *.txt, so an added one would show up
    // in the folder listing.
    ClickSave([&](QFileDialog& dialog) { Choose(dialog, path); });
    EXPECT_EQ(Contents(path), QByteArray("L1\r\nL2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"report"}));
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(SaveDialogDriver, AsksBeforeReplacingAnExistingFile)
{
    const QString path = dir.filePath("existing.TXT");
    Put(path, "older");

    bool asked = false;
    ClickSave([&](QFileDialog& dialog) {
        AnswerOverwrite(QMessageBox::No, &asked);
        Choose(dialog, path);
        EXPECT_TRUE(dialog.isVisible()) << "a No keeps the dialog open";
        // After a No the dialog is still open, so it must be closed here for ClickSave to return.
        // The Yes below closes it through accept().
        dialog.reject();
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(Contents(path), QByteArray("older"));

    asked = false;
    ClickSave([&](QFileDialog& dialog) {
        AnswerOverwrite(QMessageBox::Yes, &asked);
        Choose(dialog, path);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(Contents(path), QByteArray("L1\r\nL2\r\n"));
}

TEST_F(SaveDialogDriver, ListsTextFilesInAnyLetterCase)
{
    // The last two must stay hidden: "e.txt.bak" contains .txt, but not at its end.
    for (const char* name : {"a.txt", "B.TXT", "c.Txt", "d.doc", "e.txt.bak"})
        Put(dir.filePath(name), "x");
    QStringList listed;
    ClickSave([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        auto* view = dialog.findChild<QListView*>("listView");
        QElapsedTimer waited;
        waited.start();
        // The folder is read in the background: wait until the three text files show, or give up.
        while (waited.elapsed() < 5000) {
            // The listing reaches the model through events, so a plain sleep would never see it
            // arrive.
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            listed.clear();
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
            if (listed.size() >= 3)
                break;
        }
        dialog.reject();
    });
    // Makes the result independent of the dialog's own order. The sort compares character codes,
    // which puts the capital B before a.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"B.TXT", "a.txt", "c.Txt"}));
}

TEST_F(SaveDialogDriver, AFileThatCannotBeCreatedShowsTheErrorWithThePath)
{
    const QString path = dir.filePath("missing/report.txt");
    ClickSave([&](QFileDialog& dialog) { Choose(dialog, path); });
    // The box shows the exception's message with a full stop added; the messages compared in the
    // direct tests have none.
    EXPECT_EQ(shownErrors, QStringList({"Cannot create file " + path + ": No such file or directory."}));
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList({"L1", "L2"}));
}

// Opening a FIFO for writing would wait for a reader for good; the window fails at once instead,
// and the next save works.
TEST_F(SaveDialogDriver, AFifoWithoutAReaderShowsTheErrorAtOnceAndTheWindowStaysUsable)
{
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    bool asked = false;
    ClickSave([&](QFileDialog& dialog) {
        // The FIFO already exists as a name in the folder, so the dialog can ask about replacing
        // it before the save starts.
        AnswerOverwrite(QMessageBox::Yes, &asked);
        Choose(dialog, fifo);
    });
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(shownErrors, QStringList({"Cannot create file " + fifo + ": no process reads this FIFO."}));

    const QString path = dir.filePath("after.txt");
    ClickSave([&](QFileDialog& dialog) { Choose(dialog, path); });
    EXPECT_EQ(Contents(path), QByteArray("L1\r\nL2\r\n"));
    // Still the one error from the FIFO: the second save added none.
    EXPECT_EQ(shownErrors.size(), 1);
}

// What an interrupted save left is named in the error box; the save still goes on, and the copy
// stays for the user to take.
TEST_F(SaveDialogDriver, ACopyLeftByAnInterruptedSaveIsNamedAndTheSaveGoesOn)
{
    const QString path = dir.filePath("a.txt");
    Put(path, "mixed");
    // A hard link gives the same file a second name. Reading b.txt after the save shows that the
    // new content went into that file, instead of a new file taking over the name a.txt.
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("b.txt")).constData()), 0);
    struct stat status;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    // The copy's name is made from the file's device and inode numbers, so the file has to exist
    // before its status is read.
    const QString copy = dir.filePath(QFile::decodeName(SafeCopyPrefix(status.st_dev, status.st_ino)));
    Put(copy, "older");

    bool asked = false;
    ClickSave([&](QFileDialog& dialog) {
        AnswerOverwrite(QMessageBox::Yes, &asked);
        Choose(dialog, path);
    });
    EXPECT_EQ(shownErrors,
        QStringList({"An earlier save of " + path + " was interrupted: its previous content is in " + copy + "."}));
    EXPECT_EQ(Contents(dir.filePath("b.txt")), QByteArray("L1\r\nL2\r\n"));
    EXPECT_EQ(Contents(copy), QByteArray("older"));
    // The three are a.txt, b.txt and the older copy. Hidden is needed to count names that start
    // with a dot as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no copy of this save's stays";
}

} // namespace
