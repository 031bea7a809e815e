#include "ReportFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Exception.h"

namespace {

[[noreturn]] void CannotCreate(const QByteArray& path)
{
    throw Exception("Cannot create file " + path.toStdString());
}

[[noreturn]] void FailedToSave()
{
    throw Exception("Failed to Save Stream");
}

// Going over the file size limit, or writing to a FIFO whose reader has gone, would end the
// process with a signal: while a report is written these are failed writes instead.
class WriteSignalsIgnored {
public:
    WriteSignalsIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &fileSize_);
        sigaction(SIGPIPE, &ignore, &pipe_);
    }
    ~WriteSignalsIgnored()
    {
        sigaction(SIGXFSZ, &fileSize_, nullptr);
        sigaction(SIGPIPE, &pipe_, nullptr);
    }
    WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
    WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;

private:
    struct sigaction fileSize_;
    struct sigaction pipe_;
};

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

// The file a chain of symbolic links ends at (the name itself when it is no link), so that the
// file is replaced and the link stays; a dangling link names the file to create.
QByteArray LinkTarget(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {   // the kernel's own limit
        struct stat status;
        if (lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) == sizeof target)
            return path;
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray named(target, length);
        path = named.startsWith('/') || slash < 0 ? named : path.left(slash + 1) + named;
    }
    return path;
}

// The folder part of a name, with its trailing slash; empty for a name in the current folder.
QByteArray FolderOf(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

// A new file in folder under a name no other file has; -1 when the folder takes no new file.
int CreateBeside(const QByteArray& folder, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".trunc32bench-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool SyncFolder(const QByteArray& folder)
{
    const int fd = open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

// Writes a complete copy beside target and renames it over target. An existing file (old) gives
// the copy its owner and mode; false, with nothing changed, when the copy cannot be made that way
// or cannot take the file's place.
bool ReplaceByCopy(const QByteArray& target, const struct stat* old, const QByteArray& bytes,
    const QByteArray& shownPath)
{
    const QByteArray folder = FolderOf(target);
    QByteArray copyName;
    // The copy of an existing file is private until it has that file's owner and mode; a new
    // file gets the mode any new file gets.
    int fd = CreateBeside(folder, old ? 0600 : 0666, copyName);
    if (fd < 0)
        return false;
    bool placed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (fd >= 0)
            close(fd);
        if (!placed)
            unlink(copyName.constData());
    });

    if (old) {
        struct stat copy;
        if (fstat(fd, &copy) != 0)
            return false;
        if ((copy.st_uid != old->st_uid || copy.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0)
            return false;
        // After the owner: a change of owner clears the set-user and set-group bits.
        if (fchmod(fd, old->st_mode & 07777) != 0)
            return false;
    }
    if (!WriteAll(fd, bytes) || fsync(fd) != 0)
        FailedToSave();
    const int closed = close(fd);
    fd = -1;
    if (closed != 0)
        FailedToSave();
    if (rename(copyName.constData(), target.constData()) != 0) {
        if (old)
            return false;
        CannotCreate(shownPath);
    }
    placed = true;
    if (!SyncFolder(folder))
        FailedToSave();
    return true;
}

// Writes over the open regular file itself. Its new size is reserved first, so a full disk or the
// file size limit leaves it as it was; a file system that reserves no space is not written.
void WriteInPlace(int fd, const struct stat& old, const QByteArray& bytes, const QByteArray& shownPath)
{
    if (!bytes.isEmpty() && fallocate(fd, 0, 0, bytes.size()) != 0) {
        const int reason = errno;
        if (reason == EOPNOTSUPP || reason == ENOSYS || reason == ENODEV || reason == ESPIPE || reason == EINVAL)
            CannotCreate(shownPath);
        // A partial reservation may have grown the file: give it back its size.
        if (ftruncate(fd, old.st_size) != 0)
            FailedToSave();
        FailedToSave();
    }
    if (!WriteAll(fd, bytes) || ftruncate(fd, bytes.size()) != 0 || fsync(fd) != 0)
        FailedToSave();
}

// A device, FIFO or terminal takes the text as it comes; most cannot be synchronised.
void WriteThrough(int fd, const QByteArray& bytes)
{
    if (!WriteAll(fd, bytes) || (fsync(fd) != 0 && errno != EINVAL))
        FailedToSave();
}

} // namespace

void WriteReportFile(const QByteArray& nativePath, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    WriteFileBytes(nativePath, bytes);
}

void WriteFileBytes(const QByteArray& nativePath, const QByteArray& bytes)
{
    const WriteSignalsIgnored signalsIgnored;
    if (nativePath.isEmpty())
        CannotCreate(nativePath);
    // Blocking: a FIFO waits here for its reader, as any writer to a FIFO does.
    const int fd = open(nativePath.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT || !ReplaceByCopy(LinkTarget(nativePath), nullptr, bytes, nativePath))
            CannotCreate(nativePath);
        return;
    }
    const auto closeFd = qScopeGuard([fd] { close(fd); });
    struct stat old;
    if (fstat(fd, &old) != 0)
        CannotCreate(nativePath);
    if (!S_ISREG(old.st_mode)) {
        WriteThrough(fd, bytes);
        return;
    }
    // A copy can take the place of only the one name of the file that is open.
    const QByteArray target = LinkTarget(nativePath);
    struct stat named;
    const bool sameFile = stat(target.constData(), &named) == 0 && named.st_dev == old.st_dev && named.st_ino == old.st_ino;
    if (old.st_nlink == 1 && sameFile && ReplaceByCopy(target, &old, bytes, nativePath))
        return;
    WriteInPlace(fd, old, bytes, nativePath);
}

void WriteReportFile(const QString& path, const QStringList& lines)
{
    WriteReportFile(QFile::encodeName(path), lines);
}

void CheckReportTarget(const QByteArray& nativePath)
{
    if (nativePath.isEmpty())
        CannotCreate(nativePath);
    const QByteArray target = LinkTarget(nativePath);
    const QByteArray folder = FolderOf(target);
    const auto writable = [](const QByteArray& name, int mode) {
        return faccessat(AT_FDCWD, name.isEmpty() ? "." : name.constData(), mode, AT_EACCESS) == 0;
    };
    struct stat status;
    if (stat(target.constData(), &status) != 0) {
        if (errno != ENOENT || !writable(folder, W_OK | X_OK))
            CannotCreate(nativePath);
        return;
    }
    // A special file is written as it is; a regular one is replaced from its folder, or written
    // in place.
    if (!writable(target, W_OK) && (!S_ISREG(status.st_mode) || !writable(folder, W_OK | X_OK)))
        CannotCreate(nativePath);
}
