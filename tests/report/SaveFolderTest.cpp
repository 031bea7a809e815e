// The folder the Save dialog proposes: the program's own where its user may write there and it
// is no system folder, else the documents folder, else the home folder. The probe program runs
// from a copy in a folder of the test's, as nobody when the test runs as root (root may write
// anywhere), or as root itself, to whom a system folder is writable and must still not be offered.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

struct FolderCase {
    const char* what;
    bool programFolderWritable;
    bool documentsExist;
    const char* proposed;          // "program", "documents" or "home"
    const char* systemFolder = nullptr;   // stands for the program's folder
    bool asRoot = false;           // the probe runs as root (only where the test does)
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.what;
}

class SaveFolderTest : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override
    {
        if (GetParam().asRoot && geteuid() != 0) {
            if (qgetenv("CI") == "true") {
                FAIL() << "CI runs as root";
            }
            GTEST_SKIP() << "only root can run the probe as root";
        }
        asNobody = geteuid() == 0 && !GetParam().asRoot;
        if (asNobody && QStandardPaths::findExecutable("setpriv").isEmpty()) {
            if (qgetenv("CI") == "true") {
                FAIL() << "setpriv is missing";
            }
            GTEST_SKIP() << "setpriv is missing: cannot run the probe as nobody";
        }
        ASSERT_TRUE(base.isValid());
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    // A folder of the base that the probe's user owns, or (read-only) does not.
    QString Folder(const QString& name, bool writable)
    {
        const QString path = base.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        if (asNobody && writable) {
            EXPECT_EQ(chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
        }
        if (!asNobody && !writable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        return QDir(path).canonicalPath();
    }

    bool asNobody = false;
    QTemporaryDir base;
};

TEST_P(SaveFolderTest, ProposesTheFolderItsUserMayWrite)
{
    const FolderCase& c = GetParam();
    const QString home = Folder("home", true);
    if (c.documentsExist)
        Folder("home/Documents", true);
    const QString program = Folder("program", c.programFolderWritable);
    const QString probe = program + "/save_folder_probe";
    ASSERT_TRUE(QFile::copy(TRUNC32_SAVE_FOLDER_PROBE, probe));
    if (asNobody) {
        ASSERT_EQ(chown(QFile::encodeName(probe).constData(), 0, 0), 0);
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");   // no user-dirs.dirs: Documents by name
    environment.remove("XDG_DOCUMENTS_DIR");
    process.setProcessEnvironment(environment);
    const QStringList arguments = c.systemFolder ? QStringList{c.systemFolder} : QStringList();
    if (asNobody)
        process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", probe} + arguments);
    else
        process.start(probe, arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QString expected = QString(c.proposed) == "program" ? program
        : QString(c.proposed) == "documents"                  ? home + "/Documents"
                                                              : home;
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(output.toStdString(), expected.toStdString()) << c.what;

    // The dialog came and went, cancelled: the fresh home holds only what the test made there.
    QStringList left;
    QDirIterator entries(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext())
        left.append(QDir(home).relativeFilePath(entries.next()));
    EXPECT_EQ(left.join(", ").toStdString(), c.documentsExist ? "Documents" : "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveFolderTest,
    testing::Values(FolderCase{"a program folder its user may write", true, true, "program"},
        FolderCase{"an installed program's folder", false, true, "documents"},
        FolderCase{"an installed program's folder, no documents folder", false, false, "home"},
        FolderCase{"root's own program folder", true, true, "program", nullptr, true},
        FolderCase{"/usr/bin to root", true, true, "documents", "/usr/bin", true},
        FolderCase{"/bin to root", true, true, "documents", "/bin", true},
        FolderCase{"/sbin to root", true, false, "home", "/sbin", true},
        FolderCase{"/usr/local/bin to root", true, true, "documents", "/usr/local/bin", true},
        FolderCase{"/usr/bin to a user", true, true, "documents", "/usr/bin"}),
    [](const testing::TestParamInfo<FolderCase>& info) {
        std::string name = info.param.what;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

} // namespace
