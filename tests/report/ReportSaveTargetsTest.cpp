// Saving over every kind of target: what the folder holds afterwards (names, kinds, bytes, owners,
// modes) and the message. Each save runs in a child, as this user or as nobody, so a file size
// limit or another user applies to it alone.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "report/ReportFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FifoReader.h"

using namespace trunc32;

namespace {

enum class User { Me, Nobody };
// The order counts: the test uses the value as an index into its array of expected messages, where
// Saved, at 0, is the empty one.
enum class Outcome { Saved, CannotCreate, FailedToSave };

// One row of the table below. make runs in the test's own process, before the child starts, so it
// can set up owners and device nodes that the child's user could not. The members with defaults
// come last, so a row names them only when it needs them.
struct SaveTarget {
    const char* name;
    User user;
    bool needsRoot;   // to give a file another owner, make a device node, or become nobody
    std::function<std::string(const std::string& folder)> make;   // returns the name to save to
    Outcome outcome;
    std::vector<std::string> after;   // the folder's entries afterwards, as Describe shows them
    // In bytes; 0 sets no limit. Any other value also makes the test save LongReport instead of
    // ShortReport: 100 lines of 31 characters plus CR LF are 3300 bytes, so a limit of 64 is hit
    // early in the write.
    long fileSizeLimit = 0;
    bool fifoReader = false;   // a reader attaches late, and the save is told to wait for one
    bool noTemporaryFolder = false;   // $TMPDIR takes no file of the child's
    std::string reason = "";   // after the message's start, when it fails
};

// GoogleTest finds this overload through the argument's namespace and prints the row by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const SaveTarget& target, std::ostream* os)
{
    *os << target.name;
}

const QStringList ShortReport = {"L1", "L2"};
// Eight bytes, with CR LF after the last line too. Some files it is saved over in place hold 24
// bytes, so a file that was not cut to its new size would show the rest of its old text.
const std::string ShortReportBytes = "L1\r\nL2\r\n";
// Far beyond the 64-byte file size limit of the cases that have one.
const QStringList LongReport(100, "Trunc32ExtendedRVN1\tExtended\t17");

// The entry is copied because getpwnam may reuse its storage at the next lookup. A system without
// this user gives a zeroed entry, which a null pw_name tells apart; its ids of 0 would otherwise
// read as root's.
struct passwd Nobody()
{
    const struct passwd* nobody = getpwnam("nobody");
    return nobody ? *nobody : passwd{};
}

// Turns bytes into printable ASCII so that expectations and failures can be read: byte 0xe9
// becomes the four characters \xe9. A backslash passes unchanged, so the result cannot always be
// turned back into the bytes.
std::string Escaped(const std::string& bytes)
{
    std::string shown;
    // The bytes are taken as unsigned because a signed 0xe9 would be negative and print as
    // ffffffe9, which does not fit the five characters of hex.
    for (const unsigned char c : bytes) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else
            shown += char(c);
    }
    return shown;
}

// Names instead of numbers let the same expectations hold whoever runs the tests. "me" is the user
// of the test process, also in the cases where the child runs as nobody, and it is tried first; an
// id that is neither is shown as a number.
std::string Owner(uid_t uid, gid_t gid)
{
    const struct passwd nobody = Nobody();
    auto user = [&](uid_t id) { return id == geteuid() ? "me" : id == nobody.pw_uid ? "nobody" : std::to_string(id); };
    auto group = [&](gid_t id) { return id == getegid() ? "me" : id == nobody.pw_gid ? "nobody" : std::to_string(id); };
    return user(uid) + ":" + group(gid);
}

// A file that cannot be opened gives an empty string, just as an empty file does, and a read error
// ends the content where it occurs.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    ssize_t got;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size_t(got));
    if (fd >= 0)
        close(fd);
    return bytes;
}

// One line per entry, sorted: "<name> <kind> <mode> <owner> <bytes or device> [<n> links]".
std::vector<std::string> Describe(const std::string& folder)
{
    std::vector<std::string> entries;
    DIR* dir = opendir(folder.c_str());
    // This line matches no expected listing, whereas an empty list would satisfy the cases that
    // expect an empty folder.
    if (!dir)
        return {"<no folder>"};
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat status;
        // lstat looks at the link itself, so a symbolic link is listed as one, and a dangling link
        // can be listed too.
        lstat(path.c_str(), &status);
        std::string line = Escaped(name);
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            // readlink adds no terminating zero, so the string is built from the returned length;
            // a failure returns -1, which the max turns into an empty target. A link's line ends
            // here, without mode or owner.
            const ssize_t length = readlink(path.c_str(), target, sizeof target);
            entries.push_back(line + " -> " + Escaped(std::string(target, size_t(std::max<ssize_t>(length, 0)))));
            continue;
        }
        // The mask keeps the permission bits along with set-user-id, set-group-id and sticky, and
        // drops the file type, which kind already shows.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        const char* kind = S_ISREG(status.st_mode) ? "file" : S_ISDIR(status.st_mode) ? "folder"
            : S_ISCHR(status.st_mode) ? "char" : S_ISFIFO(status.st_mode) ? "fifo" : "other";
        line += std::string(" ") + kind + " " + mode + " " + Owner(status.st_uid, status.st_gid);
        // Only regular files are read: opening a FIFO for reading would block here until some
        // process opened it for writing.
        if (S_ISREG(status.st_mode))
            line += " \"" + Escaped(ReadAll(path)) + "\"";
        if (S_ISCHR(status.st_mode))
            line.append(" ").append(std::to_string(major(status.st_rdev))).append(",")
                .append(std::to_string(minor(status.st_rdev)));
        // A count of 1 is left out, so a "2 links" in an expectation shows that a hard link
        // survived the save.
        if (S_ISREG(status.st_mode) && status.st_nlink > 1)
            line.append(" ").append(std::to_string(status.st_nlink)).append(" links");
        entries.push_back(line);
    }
    closedir(dir);
    // readdir gives entries in no particular order, and the tests compare whole lists.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Creates the file and returns its path, so a row's make can end with the call. O_EXCL makes an
// existing name an error instead of silently reusing the file.
std::string Put(const std::string& path, const std::string& bytes, mode_t mode = 0644, bool nobodys = false)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    if (nobodys) {
        EXPECT_EQ(fchown(fd, Nobody().pw_uid, Nobody().pw_gid), 0);
    }
    // The mode is set last, on the open descriptor, because the mode given to open is cut by the
    // umask: 0666 would end as 0644 under 022. A mode of 0444 does not hinder the write above,
    // which is already done.
    EXPECT_EQ(fchmod(fd, mode), 0);
    close(fd);
    return path;
}

// Changes the group as well as the user. Giving a file away takes root, so the callers are cases
// that are skipped or failed without it.
void GiveToNobody(const std::string& path)
{
    EXPECT_EQ(chown(path.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0) << path;
}

// ShortReportBytes as Describe shows them, escaped and in quotes. It has to stand before Targets,
// because globals of one source file are initialised in the order of their definitions. The Saved
// of Outcome does not clash with it, since that enumeration is scoped.
const std::string Saved = "\"L1\\r\\nL2\\r\\n\"";

// One row for each kind of target or obstacle. The name also becomes part of the test's name, so
// it must be unique and made of letters and digits.
const SaveTarget Targets[] = {
    {"NewName", User::Me, false, [](const std::string& folder) { return folder + "/report.txt"; },
        Outcome::Saved, {"report.txt file 0644 me:me " + Saved}},
    {"RegularFile", User::Me, false,
        [](const std::string& folder) { return Put(folder + "/report.txt", "the previous, longer report\r\n", 0640); },
        Outcome::Saved, {"report.txt file 0640 me:me " + Saved}},
    // Root may replace a read-only file; it stays read-only.
    {"ReadOnlyFileAsRoot", User::Me, true,
        [](const std::string& folder) { return Put(folder + "/report.txt", "older", 0444); },
        Outcome::Saved, {"report.txt file 0444 me:me " + Saved}},
    // A user who cannot open the file for writing gets no copy in its place either.
    {"ReadOnlyFileOfTheUser", User::Nobody, true,
        [](const std::string& folder) {
            // With the folder theirs, nobody could make a new file and rename it over the old one.
            // The refusal this row expects therefore rests on the file's own mode, 0444, and not
            // on the folder.
            GiveToNobody(folder);
            return Put(folder + "/report.txt", "older", 0444, true);
        },
        Outcome::CannotCreate, {"report.txt file 0444 nobody:nobody \"older\""}, 0, false, false, "Permission denied"},
    {"FileOfAnotherUser", User::Me, true,
        [](const std::string& folder) { return Put(folder + "/report.txt", "older", 0600, true); },
        Outcome::Saved, {"report.txt file 0600 nobody:nobody " + Saved}},
    // A copy could not be given the owner: the file is written in place.
    {"FileOfAnotherUserInTheUsersFolder", User::Nobody, true,
        [](const std::string& folder) {
            // Only the folder changes hands. The file stays with the test's user, and 0666 lets
            // nobody write to it; me:me in the listing afterwards shows that no file of nobody's
            // took its place.
            GiveToNobody(folder);
            return Put(folder + "/report.txt", "older", 0666);
        },
        Outcome::Saved, {"report.txt file 0666 me:me " + Saved}},
    {"HardLinkedFile", User::Me, false,
        [](const std::string& folder) {
            Put(folder + "/a.txt", "older");
            // Renaming a new file over a.txt would leave "older" under b.txt and break the pair,
            // so the row expects the new bytes under both names and still 2 links.
            EXPECT_EQ(link((folder + "/a.txt").c_str(), (folder + "/b.txt").c_str()), 0);
            return folder + "/a.txt";
        },
        Outcome::Saved, {"a.txt file 0644 me:me " + Saved + " 2 links", "b.txt file 0644 me:me " + Saved + " 2 links"}},
    {"HardLinkedFileBeyondTheFileSizeLimit", User::Me, false,
        [](const std::string& folder) {
            Put(folder + "/a.txt", "older");
            // The write goes in place here and fails at 64 bytes. Both names must show "older"
            // again, neither cut short nor partly overwritten, and no extra copy may be left
            // beside them.
            EXPECT_EQ(link((folder + "/a.txt").c_str(), (folder + "/b.txt").c_str()), 0);
            return folder + "/a.txt";
        },
        Outcome::FailedToSave, {"a.txt file 0644 me:me \"older\" 2 links", "b.txt file 0644 me:me \"older\" 2 links"},
        64, false, false, "File too large"},
    {"SymbolicLink", User::Me, false,
        [](const std::string& folder) {
            Put(folder + "/report.txt", "older", 0640);
            // The target is relative to the link's folder, not to the current folder of the child.
            // The link must remain a link, and the file behind it must keep its 0640.
            EXPECT_EQ(symlink("report.txt", (folder + "/link.txt").c_str()), 0);
            return folder + "/link.txt";
        },
        Outcome::Saved, {"link.txt -> report.txt", "report.txt file 0640 me:me " + Saved}},
    {"DanglingSymbolicLink", User::Me, false,
        [](const std::string& folder) {
            // The link's target does not exist yet; the save has to create it under that name and
            // leave the link alone.
            EXPECT_EQ(symlink("report.txt", (folder + "/link.txt").c_str()), 0);
            return folder + "/link.txt";
        },
        Outcome::Saved, {"link.txt -> report.txt", "report.txt file 0644 me:me " + Saved}},
    {"DeviceNode", User::Me, true,
        [](const std::string& folder) {
            // Device 1,3 is the null device on Linux, which accepts any bytes. The umask turns
            // 0666 into 0644, and the listing must still show a device node, not a regular file in
            // its place.
            EXPECT_EQ(mknod((folder + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            return folder + "/null";
        },
        Outcome::Saved, {"null char 0644 me:me 1,3"}},
    {"FifoWithALateReader", User::Me, false,
        [](const std::string& folder) {
            EXPECT_EQ(mkfifo((folder + "/pipe").c_str(), 0666), 0);
            return folder + "/pipe";
        },
        Outcome::Saved, {"pipe fifo 0644 me:me"}, 0, true},
    // Found at once, rather than waited for.
    {"FifoWithoutAReader", User::Me, false,
        [](const std::string& folder) {
            EXPECT_EQ(mkfifo((folder + "/pipe").c_str(), 0666), 0);
            return folder + "/pipe";
        },
        Outcome::CannotCreate, {"pipe fifo 0644 me:me"}, 0, false, false, "no process reads this FIFO"},
    {"NameThatIsNotUtf8", User::Me, false, [](const std::string& folder) { return folder + "/r\xe9sum\xe9.txt"; },
        Outcome::Saved, {"r\\xe9sum\\xe9.txt file 0644 me:me " + Saved}},
    {"EmptyName", User::Me, false, [](const std::string&) { return std::string(); }, Outcome::CannotCreate, {},
        0, false, false, "No such file or directory"},
    {"MissingFolder", User::Me, false, [](const std::string& folder) { return folder + "/missing/report.txt"; },
        Outcome::CannotCreate, {}, 0, false, false, "No such file or directory"},
    {"Folder", User::Me, false,
        [](const std::string& folder) {
            EXPECT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
            return folder + "/sub";
        },
        Outcome::CannotCreate, {"sub folder 0755 me:me"}, 0, false, false, "Is a directory"},
    {"RegularFileBeyondTheFileSizeLimit", User::Me, false,
        [](const std::string& folder) { return Put(folder + "/report.txt", "the previous report\r\n"); },
        Outcome::FailedToSave, {"report.txt file 0644 me:me \"the previous report\\r\\n\""},
        64, false, false, "File too large"},
    // No copy can be made beside it: written in place, shorter than before.
    {"WritableFileInAFolderTheUserCannotWrite", User::Nobody, true,
        [](const std::string& folder) { return Put(folder + "/report.txt", "a previous 24-byte text\n", 0644, true); },
        Outcome::Saved, {"report.txt file 0644 nobody:nobody " + Saved}},
    {"WritableFileInAFolderTheUserCannotWriteBeyondTheFileSizeLimit", User::Nobody, true,
        [](const std::string& folder) { return Put(folder + "/report.txt", "a previous 24-byte text\n", 0644, true); },
        Outcome::FailedToSave, {"report.txt file 0644 nobody:nobody \"a previous 24-byte text\\n\""},
        64, false, false, "File too large"},
    // Written in place only once its old content is safe elsewhere.
    {"WritableFileInAFolderTheUserCannotWriteNorTheTemporaryFolder", User::Nobody, true,
        [](const std::string& folder) { return Put(folder + "/report.txt", "a previous 24-byte text\n", 0644, true); },
        Outcome::CannotCreate, {"report.txt file 0644 nobody:nobody \"a previous 24-byte text\\n\""}, 0, false, true,
        "no room for a safe copy"},
    {"NewNameInAFolderTheUserCannotWrite", User::Nobody, true,
        [](const std::string& folder) { return folder + "/report.txt"; }, Outcome::CannotCreate, {},
        0, false, false, "Permission denied"},
};

// Runs one row: the test prepares a folder under base, a child process saves into it, and the test
// describes what is left. The umask is set before base is created and before make runs, so nodes
// made with 0666 show as 0644.
class SaveTargetTest : public testing::TestWithParam<SaveTarget> {
protected:
    // Umask 022, so new files are 0644 whatever the caller's umask.
    SaveTargetTest() : previousMask(umask(022)) {}
    // The body runs before base is destroyed, so the tree is already gone by then. FTW_DEPTH
    // visits a folder after its content, which lets remove find it empty, and FTW_PHYS keeps the
    // walk from following symbolic links out of the tree.
    ~SaveTargetTest() override
    {
        umask(previousMask);
        // QTemporaryDir cannot remove a name that is not valid UTF-8.
        nftw(base.path().toLocal8Bit().constData(),
            [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
    }

    mode_t previousMask;
    // Under /tmp, open to all, so nobody reaches the child's copy and the case's folder.
    QTemporaryDir base{QStringLiteral("/tmp/trunc32-save-XXXXXX")};
};

// The command is put together from the outside in: env with TMPDIR if needed, setpriv if the child
// is nobody, the child's copy, its options, the path and then the report lines. Afterwards the
// child's output, its exit status and the folder are compared with the row.
TEST_P(SaveTargetTest, LeavesTheFolderAsExpectedWithTheMessage)
{
    const SaveTarget& target = GetParam();
    if ((target.needsRoot || target.user == User::Nobody) && geteuid() != 0) {
        // In CI a missing privilege is a failure, since a skip would quietly drop these cases from
        // the run.
        if (qgetenv("CI") == "true")
            FAIL() << "this case needs root, and CI runs as root";
        GTEST_SKIP() << "needs root (another owner, a device node or the user nobody)";
    }
    ASSERT_TRUE(base.isValid());
    const std::string basePath = QFile::encodeName(base.path()).toStdString();
    // QTemporaryDir creates its folder for the owner alone, and nobody could not pass through it.
    ASSERT_EQ(chmod(basePath.c_str(), 0755), 0);
    const std::string child = basePath + "/report_save_child";
    // TRUNC32_SAVE_CHILD is a macro holding the child's path. The program is copied because the
    // folder it lies in may be closed to nobody.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRUNC32_SAVE_CHILD), QFile::decodeName(child.c_str())));
    ASSERT_EQ(chmod(child.c_str(), 0755), 0);
    const std::string folder = basePath + "/folder";
    // Kept apart from the child's copy, so the listing holds only what make and the save put
    // there. With 0755, nobody can create no file in it unless make gives the folder away.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = target.make(folder);

    std::vector<std::string> argv;
    // This folder is closed to new files of nobody's in the same way, so the child finds no place
    // for a copy here either.
    if (target.noTemporaryFolder)
        argv = {"env", "TMPDIR=" + basePath};   // root's, not the child's
    if (target.user == User::Nobody) {
        const struct passwd nobody = Nobody();
        ASSERT_NE(nobody.pw_name, nullptr) << "no user nobody";
        // --clear-groups drops the supplementary groups of root, which could otherwise grant
        // access through a file's group, and "--" ends the options of setpriv.
        argv.insert(argv.end(), {"setpriv", "--reuid=" + std::to_string(nobody.pw_uid),
            "--regid=" + std::to_string(nobody.pw_gid), "--clear-groups", "--"});
    }
    argv.push_back(child);
    if (target.fileSizeLimit) {
        argv.push_back("--fsize");
        argv.push_back(std::to_string(target.fileSizeLimit));
    }
    if (target.fifoReader)
        argv.push_back("--wait");
    argv.push_back(path);
    for (const QString& line : target.fileSizeLimit ? LongReport : ShortReport)
        argv.push_back(line.toStdString());

    // The reader has to be under way before RunChild, which comes back with the child's exit
    // status and so only after the save is over.
    std::optional<FifoReader> reader;
    if (target.fifoReader)
        reader.emplace(path, std::chrono::milliseconds(300));
    const ChildResult result = RunChild(argv);

    // Indexed by Outcome. In the EmptyName row the path is empty, so the expected text is "Cannot
    // create file : No such file or directory".
    const std::string expected[] = {
        "", "Cannot create file " + path + ": " + target.reason,
        "Failed to Save Stream: " + path + ": " + target.reason};
    EXPECT_EQ(result.out, expected[int(target.outcome)]);
    EXPECT_EQ(result.status, target.outcome == Outcome::Saved ? 0 : 1) << result.err;
    // The whole listing is compared, so a temporary or a safe copy left in the folder fails the
    // case as an extra entry.
    EXPECT_EQ(Describe(folder), target.after);
    // The listing cannot show what went through a FIFO, so the bytes are checked at the reader's
    // end.
    if (reader) {
        EXPECT_EQ(reader->Finish(), ShortReportBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTargetTest, testing::ValuesIn(Targets),
    [](const testing::TestParamInfo<SaveTarget>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Full paths of the entries whose names begin with the prefix; rfind with position 0 can match
// only at the start. The name is cut out of the Describe line at its first space, which relies on
// these names having none.
std::vector<std::string> SafeCopies(const std::string& folder)
{
    std::vector<std::string> copies;
    for (const std::string& entry : Describe(folder)) {
        if (entry.rfind(".trunc32bench-old-", 0) == 0)
            copies.push_back(folder + "/" + entry.substr(0, entry.find(' ')));
    }
    return copies;
}

// One point of the in-place save and the signal that ends it there. The step travels to the child
// as a number, after --pause-at.
struct Interruption {
    const char* name;
    SaveStep step;
    int signal;
    const char* underTheName;   // what the file holds afterwards: "old", "new" or "mixed"
    bool folderOfRoot = false;   // saved by nobody, so the copy goes to $TMPDIR
};

void PrintTo(const Interruption& c, std::ostream* os)
{
    *os << c.name;
}

// Must be at least as long as the 8 bytes of ShortReportBytes, since the "mixed" expectation takes
// the part behind them and substr throws when it starts past the end.
const std::string OldContent = "the previous report, longer than the new one\r\n";

class InterruptedInPlaceSave : public testing::TestWithParam<Interruption> {
protected:
    // Open to all, so nobody reaches the child's copy and its own temporary folder.
    QTemporaryDir base{QStringLiteral("/tmp/trunc32-save-XXXXXX")};
};

// A hard-linked report is written in place. Killed at each step, the old content is under the
// name or in the copy beside it (or in $TMPDIR when the folder takes no file); the next save
// (through the other link) names that copy, keeps it, and saves.
TEST_P(InterruptedInPlaceSave, LeavesTheOldContentUnderTheNameOrInTheCopyTheNextSaveNames)
{
    const Interruption& c = GetParam();
    if (c.folderOfRoot && geteuid() != 0) {
        if (qgetenv("CI") == "true")
            FAIL() << "this case needs root, and CI runs as root";
        GTEST_SKIP() << "needs root (the user nobody)";
    }
    ASSERT_TRUE(base.isValid());
    const std::string basePath = QFile::encodeName(base.path()).toStdString();
    ASSERT_EQ(chmod(basePath.c_str(), 0755), 0);
    const std::string folder = basePath + "/folder";
    // A TMPDIR of the case's own, so that a copy placed there is found by listing it and copies
    // from other runs cannot be counted.
    const std::string temporaryFolder = basePath + "/tmp";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporaryFolder.c_str(), 0755), 0);
    const std::string child = basePath + "/report_save_child";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRUNC32_SAVE_CHILD), QFile::decodeName(child.c_str())));
    ASSERT_EQ(chmod(child.c_str(), 0755), 0);
    // With folderOfRoot the file is nobody's while its folder stays root's: nobody can write the
    // file but cannot create a copy next to it.
    const std::string path = Put(folder + "/a.txt", OldContent, 0644, c.folderOfRoot);
    // The second name is what makes the save write in place even where the folder would take a new
    // file.
    ASSERT_EQ(link(path.c_str(), (folder + "/b.txt").c_str()), 0);
    std::vector<std::string> user = {"env", "TMPDIR=" + temporaryFolder};
    if (c.folderOfRoot) {
        GiveToNobody(temporaryFolder);
        user.insert(user.end(), {"setpriv", "--reuid=" + std::to_string(Nobody().pw_uid),
            "--regid=" + std::to_string(Nobody().pw_gid), "--clear-groups", "--"});
    }
    // Returns the complete command. The child is put in front of the arguments first and the
    // user's prefix in front of that, so the order becomes env, setpriv if any, child, arguments.
    const auto save = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), child);
        arguments.insert(arguments.begin(), user.begin(), user.end());
        return arguments;
    };

    // Waiting for the child's "paused" makes the signal strike at the chosen step and not at a
    // guessed moment.
    const ChildResult killed = RunChildSignalledAt(
        save({"--pause-at", std::to_string(int(c.step)), path, "L1", "L2"}), "paused\n", c.signal);
    // A death by signal is reported as 128 plus its number, so SIGKILL (9) gives 137 and SIGTERM
    // (15) gives 143.
    EXPECT_EQ(killed.status, 128 + c.signal) << killed.out << killed.err;

    const std::string now = ReadAll(path);
    // "mixed" is the state after the new bytes are written and before the file is cut to size: the
    // 8 new bytes, then the old text from offset 8, "ious report, longer than the new one".
    const std::string expected = std::string(c.underTheName) == "old" ? OldContent
        : std::string(c.underTheName) == "new"                        ? ShortReportBytes
                                                                      : ShortReportBytes + OldContent.substr(ShortReportBytes.size());
    EXPECT_EQ(Escaped(now), Escaped(expected));
    const std::string copyFolder = c.folderOfRoot ? temporaryFolder : folder;
    const std::vector<std::string> copies = SafeCopies(copyFolder);
    ASSERT_EQ(copies.size(), 1u) << testing::PrintToString(Describe(copyFolder));
    // The copy must be complete at each of the steps, as it is the only place with the whole old
    // content once the file is overwritten.
    EXPECT_EQ(ReadAll(copies[0]), OldContent);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The copy's name comes from the device and inode of the file, not from its path. That is how
    // a save through b.txt can find a copy made while saving a.txt.
    EXPECT_EQ(copies[0], copyFolder + "/" + SafeCopyPrefix(status.st_dev, status.st_ino).toStdString());
    EXPECT_EQ(Describe(folder).size() + Describe(temporaryFolder).size(), 3u) << "the two links and the copy, no temporary";

    const ChildResult next = RunChild(save({folder + "/b.txt", "L3"}));
    EXPECT_EQ(next.status, 0) << next.out;
    // The note goes to standard error and the status is still 0: a copy left by an earlier save is
    // reported but does not stop this one.
    EXPECT_NE(next.err.find("its previous content is in " + copies[0]), std::string::npos) << next.err;
    EXPECT_EQ(ReadAll(path), "L3\r\n");
    EXPECT_EQ(SafeCopies(copyFolder), copies) << "the named copy stays, the new save's is gone";
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedInPlaceSave,
    testing::Values(Interruption{"KilledOnceTheCopyIsMade", SaveStep::SafeCopyMade, SIGKILL, "old"},
        Interruption{"KilledBeforeTheFileIsCutToSize", SaveStep::NewContentWritten, SIGKILL, "mixed"},
        Interruption{"KilledBeforeTheCopyIsRemoved", SaveStep::NewContentSynced, SIGKILL, "new"},
        // The copy is not a temporary: a signal that removes temporaries leaves it.
        Interruption{"TerminatedBeforeTheFileIsCutToSize", SaveStep::NewContentWritten, SIGTERM, "mixed"},
        Interruption{"KilledBeforeTheFileIsCutToSizeWithTheCopyInTheTemporaryFolder", SaveStep::NewContentWritten,
            SIGKILL, "mixed", true}),
    [](const testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

// The replacing copy exists under a name only just before it takes the file's place; SIGINT,
// SIGTERM or SIGHUP (a hung-up terminal) there removes it before the process ends, and the file
// keeps its old content.
TEST(InterruptedReplacingSave, SigintSigtermAndSighupRemoveTheTemporaryAndLeaveTheFile)
{
    // SIGKILL is not in the list because a process cannot catch it and so has no chance to remove
    // anything.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        QTemporaryDir dir;
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        const std::string path = Put(folder + "/report.txt", OldContent);
        // The file has a single link and lies in the user's own folder, so the save goes through a
        // replacing file. The child runs as the same user, so no copy of the program is needed.
        const ChildResult run = RunChildSignalledAt(
            {TRUNC32_SAVE_CHILD, "--pause-at", std::to_string(int(SaveStep::ReplacementNamed)), path, "L1"}, "paused\n",
            signal);
        EXPECT_EQ(run.status, 128 + signal) << run.out << run.err;
        // The exact listing proves both halves: the old bytes are intact and nothing else is left
        // in the folder.
        EXPECT_EQ(Describe(folder), std::vector<std::string>({"report.txt file 0644 me:me \"" + Escaped(OldContent) + "\""}))
            << "signal " << signal;
    }
}

// The file system type of folder, as stat names it, for the reason of a skip.
std::string FileSystemOf(const std::string& folder)
{
    // stat ends the name with a line break, which is cut off. A failure only changes the wording
    // of the skip, to "unknown".
    const ChildResult run = RunChild({"stat", "-f", "-c", "%T", folder});
    return run.status == 0 ? run.out.substr(0, run.out.find('\n')) : "unknown";
}

// Gives nullopt when the attribute is missing or the call fails, as it does for a value over 4096
// bytes. The string is built from the returned size because a value such as an ACL is binary and
// may hold zero bytes.
std::optional<std::string> Attribute(const std::string& path, const char* name)
{
    char value[4096];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::nullopt : std::optional<std::string>(std::string(value, size_t(size)));
}

// A replaced report keeps the access ACL (an entry of another user, and so the group's own
// permission apart from the mask) and a user.* attribute.
TEST(SavedAttributes, AReplacedFileKeepsItsAclAndUserAttributes)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string path = Put(folder + "/report.txt", OldContent, 0640);
    // Tries out whether the file system takes user attributes at all, so that one without them
    // skips the test. The probe is removed again before the attributes that matter are set.
    if (setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "the " << FileSystemOf(folder) << " file system of " << folder << " has no user attributes";
    ASSERT_EQ(removexattr(path.c_str(), "user.probe"), 0);
    // Adding a named user also sets the mask, which stat then shows as the group bits: 0640
    // becomes 0660, while the owning group's own entry stays r--.
    const ChildResult acl = RunChild({"setfacl", "-m", "u:daemon:rw", path});
    if (acl.status != 0)
        GTEST_SKIP() << "the " << FileSystemOf(folder) << " file system of " << folder << " has no ACLs: " << acl.err;
    // The size of 6 counts the characters of "host a" without a terminating zero, as the
    // comparison below expects.
    ASSERT_EQ(setxattr(path.c_str(), "user.origin", "host a", 6, 0), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::optional<std::string> accessAcl = Attribute(path, "system.posix_acl_access");
    ASSERT_TRUE(accessAcl);

    WriteReportFile(QByteArray::fromStdString(path), ShortReport);

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(ReadAll(path), ShortReportBytes);
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), accessAcl);
    EXPECT_EQ(Attribute(path, "user.origin"), std::optional<std::string>("host a"));
    EXPECT_EQ(after.st_mode, before.st_mode);
    const ChildResult shown = RunChild({"getfacl", "--omit-header", path});
    EXPECT_NE(shown.out.find("user:daemon:rw-"), std::string::npos) << shown.out;
    // This tells a kept ACL from copied mode bits: a new file merely given 0660 would show
    // group::rw- here.
    EXPECT_NE(shown.out.find("group::r--"), std::string::npos) << shown.out;
}

} // namespace
