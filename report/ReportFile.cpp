#include "report/ReportFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"
#include "report/RemovedOnSignal.h"

namespace trunc32 {

namespace {

// How long a FIFO or device may take no data before the save fails or says it waits.
constexpr int StallMilliseconds = 2000;

std::string Reason(int error)
{
    return std::strerror(error);
}

// A name in a message or a note: its control characters and bytes that are not UTF-8 escaped.
QString ShownPath(const QByteArray& path)
{
    return QString::fromStdString(ShownName(path.toStdString()));
}

[[noreturn]] void CannotCreate(const QByteArray& path, const std::string& reason)
{
    throw Exception("Cannot create file " + ShownName(path.toStdString()) + ": " + reason);
}

[[noreturn]] void FailedToSave(const QByteArray& path, const std::string& reason)
{
    throw Exception("Failed to Save Stream: " + ShownName(path.toStdString()) + ": " + reason);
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

// Writes all of bytes. The descriptor is non-blocking, so a FIFO or device that takes nothing for
// 2 s is noticed: an error naming the bytes written, or with options.waiting a note and a wait.
void WriteAll(int fd, const QByteArray& bytes, const SaveOptions& options, const QByteArray& shownPath)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    bool noted = false;
    while (left > 0) {
        const ssize_t written = write(fd, next, size_t(left));
        if (written > 0) {
            next += written;
            left -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd ready = {fd, POLLOUT, 0};
            if (poll(&ready, 1, StallMilliseconds) != 0)
                continue;
            const QString stalled = QStringLiteral("took no data for 2 s after %1 of %2 bytes")
                                        .arg(bytes.size() - left)
                                        .arg(bytes.size());
            if (!options.waiting)
                FailedToSave(shownPath, stalled.toStdString());
            if (!noted)
                options.waiting(ShownPath(shownPath) + u' ' + stalled + QStringLiteral(": waiting"));
            noted = true;
            continue;
        }
        FailedToSave(shownPath, written < 0 ? Reason(errno) : "nothing was written");
    }
}

// Opens for writing without waiting for a FIFO's reader: ENXIO when there is none, unless
// options.waiting says to wait, which it does by trying again.
int OpenForWriting(const QByteArray& path, const SaveOptions& options)
{
    QElapsedTimer waited;
    waited.start();
    bool noted = false;
    for (;;) {
        const int fd = open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            return fd;
        const int reason = errno;
        struct stat status;
        if (reason != ENXIO || !options.waiting || stat(path.constData(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
            errno = reason;
            return -1;
        }
        if (!noted && waited.elapsed() >= StallMilliseconds) {
            options.waiting(QStringLiteral("waiting for a process to read ") + ShownPath(path));
            noted = true;
        }
        usleep(20'000);
    }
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

const char* FolderName(const QByteArray& folder)
{
    return folder.isEmpty() ? "." : folder.constData();
}

QByteArray TemporaryFolder()
{
    QByteArray folder = qgetenv("TMPDIR");
    if (folder.isEmpty())
        folder = "/tmp";
    return folder.endsWith('/') ? folder : folder + '/';
}

bool SyncFolder(const QByteArray& folder)
{
    const int fd = open(FolderName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

QByteArray RandomName(const QByteArray& folder)
{
    return folder + ".trunc32bench-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A file of no name in folder where the file system offers one, so that an interrupted save
// leaves nothing behind; else a new file under a name no other file has, which *name then holds.
// -1 when the folder takes no new file.
int CreateTemporary(const QByteArray& folder, mode_t mode, std::optional<QByteArray>& name)
{
    int fd = open(FolderName(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        name.reset();
        return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomName(folder);
        fd = open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the open file of no name the name given; a named temporary is linked (never replacing).
int LinkTemporary(int fd, const std::optional<QByteArray>& temporary, const QByteArray& name)
{
    if (temporary)
        return link(temporary->constData(), name.constData()) == 0 ? 0 : errno;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

constexpr char AccessAcl[] = "system.posix_acl_access";

// The access ACL and the user.* attributes of one open file onto another; false when one cannot
// be read or set. An ACL the copy inherited from its folder goes when the old file had none.
bool CopyAttributes(int from, int to)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = flistxattr(from, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        names.resize(size);
        const ssize_t listed = flistxattr(from, names.data(), size_t(names.size()));
        if (listed >= 0) {
            names.truncate(listed);
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    bool hadAcl = false;
    for (const QByteArray& name : names.split('\0')) {
        if (name != AccessAcl && !name.startsWith("user."))
            continue;
        hadAcl = hadAcl || name == AccessAcl;
        const ssize_t size = fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, '\0');
        const ssize_t got = fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (got < 0 || fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return hadAcl || fremovexattr(to, AccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

void Reached(SaveStep step)
{
    if (SaveStepHook().Current())
        SaveStepHook().Current()(step);
}

// Writes a complete copy beside target and renames it over target. An existing file (old, open
// as oldFd) gives the copy its owner, mode and attributes. 0 when done; else the reason the copy
// could not be made that way or take the file's place, with nothing changed.
int ReplaceByCopy(const QByteArray& target, const struct stat* old, int oldFd, const QByteArray& bytes,
    const SaveOptions& options, const QByteArray& shownPath)
{
    const QByteArray folder = FolderOf(target);
    std::optional<QByteArray> temporary;
    // The copy of an existing file is private until it has that file's owner and mode; a new
    // file gets the mode any new file gets.
    int fd = CreateTemporary(folder, old ? 0600 : 0666, temporary);
    if (fd < 0)
        return errno;
    std::optional<RemovedOnSignal> onSignal;
    if (temporary)
        onSignal.emplace(*temporary);
    QByteArray named = temporary.value_or(QByteArray());
    bool placed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (fd >= 0)
            close(fd);
        if (!placed && !named.isEmpty())
            unlink(named.constData());
    });

    if (old) {
        struct stat copy;
        if (fstat(fd, &copy) != 0)
            return errno;
        if ((copy.st_uid != old->st_uid || copy.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0)
            return errno;
        // After the owner: a change of owner clears the set-user and set-group bits. The ACL
        // after the mode, which it sets again.
        if (fchmod(fd, old->st_mode & 07777) != 0)
            return errno;
        if (!CopyAttributes(oldFd, fd))
            return ENOTSUP;
    }
    WriteAll(fd, bytes, options, shownPath);
    if (fsync(fd) != 0)
        FailedToSave(shownPath, Reason(errno));
    if (!temporary) {
        // The name exists only from here to the rename.
        int linked = EEXIST;
        for (int attempt = 0; attempt < 100 && linked == EEXIST; ++attempt) {
            named = RandomName(folder);
            onSignal.emplace(named);
            linked = LinkTemporary(fd, temporary, named);
        }
        if (linked != 0) {
            named.clear();
            return linked;
        }
    }
    const int closed = close(fd);
    fd = -1;
    if (closed != 0)
        FailedToSave(shownPath, Reason(errno));
    Reached(SaveStep::ReplacementNamed);
    if (rename(named.constData(), target.constData()) != 0)
        return errno;
    placed = true;
    onSignal.reset();
    if (!SyncFolder(folder))
        FailedToSave(shownPath, Reason(errno));
    return 0;
}

// The copies an earlier in-place save of this file left, beside it and in $TMPDIR.
QList<QByteArray> SafeCopiesLeft(const struct stat& file, const QByteArray& target)
{
    const QByteArray prefix = SafeCopyPrefix(file.st_dev, file.st_ino);
    QList<QByteArray> found;
    for (const QByteArray& folder : {FolderOf(target), TemporaryFolder()}) {
        DIR* listing = opendir(FolderName(folder));
        if (!listing)
            continue;
        while (const dirent* entry = readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != prefix && !name.startsWith(prefix + '-'))
                continue;
            struct stat status;
            const QByteArray path = folder + name;
            if (lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()
                && !found.contains(path))
                found.append(path);
        }
        closedir(listing);
    }
    return found;
}

// Copies the whole of from into to; 0, or the reason it could not.
int CopyContent(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : ENOSPC;
            done += put;
        }
    }
}

// Makes a complete, synced copy of the file's present content, private to the user, beside it or
// else in $TMPDIR, under the first free name of SafeCopyPrefix's; returns that name. Raises when
// the content cannot be read, or "no room for a safe copy" when no folder takes the copy.
QByteArray MakeSafeCopy(const struct stat& file, const QByteArray& target, const QByteArray& shownPath)
{
    const int source = open(target.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat opened;
    if (source < 0)
        CannotCreate(shownPath, "cannot read it for a safe copy: " + Reason(errno));
    const auto closeSource = qScopeGuard([source] { close(source); });
    if (fstat(source, &opened) != 0 || opened.st_dev != file.st_dev || opened.st_ino != file.st_ino)
        CannotCreate(shownPath, "cannot read it for a safe copy: it was replaced meanwhile");

    const QByteArray prefix = SafeCopyPrefix(file.st_dev, file.st_ino);
    const QByteArray besideIt = FolderOf(target);
    const QByteArray temporaryFolder = TemporaryFolder();
    QList<QByteArray> folders = {besideIt};
    if (temporaryFolder != besideIt)
        folders.append(temporaryFolder);
    for (const QByteArray& folder : folders) {
        std::optional<QByteArray> temporary;
        const int fd = CreateTemporary(folder, 0600, temporary);
        if (fd < 0)
            continue;
        std::optional<RemovedOnSignal> onSignal;
        if (temporary)
            onSignal.emplace(*temporary);
        const auto cleanUp = qScopeGuard([&] {
            close(fd);
            if (temporary)
                unlink(temporary->constData());
        });
        if (lseek(source, 0, SEEK_SET) != 0 || CopyContent(source, fd) != 0 || fsync(fd) != 0)
            continue;
        for (int serial = 1; serial < 1000; ++serial) {
            const QByteArray name = folder + prefix + (serial == 1 ? QByteArray() : '-' + QByteArray::number(serial));
            const int linked = LinkTemporary(fd, temporary, name);
            if (linked == EEXIST)
                continue;
            if (linked != 0 || !SyncFolder(folder))
                break;
            return name;
        }
    }
    CannotCreate(shownPath, "no room for a safe copy");
}

// Writes over the open regular file itself, its old content kept in a safe copy until the new is
// synced. The new size is reserved first, so a full disk or the file size limit leaves the file
// as it was; a file system that reserves no space is not written.
void WriteInPlace(int fd, const struct stat& old, const QByteArray& target, const QByteArray& bytes,
    const SaveOptions& options, const QByteArray& shownPath)
{
    const QByteArray safeCopy = MakeSafeCopy(old, target, shownPath);
    bool keepCopy = false;
    const auto removeCopy = qScopeGuard([&] {
        if (!keepCopy && unlink(safeCopy.constData()) == 0)
            SyncFolder(FolderOf(safeCopy));
    });
    Reached(SaveStep::SafeCopyMade);

    if (!bytes.isEmpty() && fallocate(fd, 0, 0, bytes.size()) != 0) {
        const int reason = errno;
        if (reason == EOPNOTSUPP || reason == ENOSYS || reason == ENODEV || reason == ESPIPE || reason == EINVAL)
            CannotCreate(shownPath, "the file system cannot reserve its room: " + Reason(reason));
        // A partial reservation may have grown the file: give it back its size.
        if (ftruncate(fd, old.st_size) != 0) {
            keepCopy = true;
            FailedToSave(shownPath, Reason(errno) + "; the previous content is kept in " + ShownName(safeCopy.toStdString()));
        }
        FailedToSave(shownPath, Reason(reason));
    }
    // From the first byte written until the sync, the copy holds the only whole old content.
    keepCopy = true;
    const auto failed = [&](const std::string& reason) {
        FailedToSave(shownPath, reason + "; the previous content is kept in " + ShownName(safeCopy.toStdString()));
    };
    if (lseek(fd, 0, SEEK_SET) != 0)
        failed(Reason(errno));
    try {
        WriteAll(fd, bytes, options, shownPath);
    } catch (const Exception& error) {
        throw Exception(error.Message() + "; the previous content is kept in " + ShownName(safeCopy.toStdString()));
    }
    Reached(SaveStep::NewContentWritten);
    if (ftruncate(fd, bytes.size()) != 0 || fsync(fd) != 0)
        failed(Reason(errno));
    Reached(SaveStep::NewContentSynced);
    keepCopy = false;
}

// A device, FIFO or terminal takes the text as it comes; most cannot be synchronised.
void WriteThrough(int fd, const QByteArray& bytes, const SaveOptions& options, const QByteArray& shownPath)
{
    WriteAll(fd, bytes, options, shownPath);
    if (fsync(fd) != 0 && errno != EINVAL)
        FailedToSave(shownPath, Reason(errno));
}

} // namespace

QByteArray SafeCopyPrefix(dev_t device, ino_t inode)
{
    return ".trunc32bench-old-" + QByteArray::number(quint64(device), 16) + '-'
        + QByteArray::number(quint64(inode), 16);
}

Seam<void(SaveStep)>& SaveStepHook()
{
    static Seam<void(SaveStep)> hook;
    return hook;
}

void WriteReportFile(const QByteArray& nativePath, const QStringList& lines, const SaveOptions& options)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    WriteFileBytes(nativePath, bytes, options);
}

void WriteFileBytes(const QByteArray& nativePath, const QByteArray& bytes, const SaveOptions& options)
{
    const WriteSignalsIgnored signalsIgnored;
    const int fd = OpenForWriting(nativePath, options);
    if (fd < 0) {
        const int reason = errno;
        struct stat status;
        if (reason == ENXIO && stat(nativePath.constData(), &status) == 0 && S_ISFIFO(status.st_mode))
            CannotCreate(nativePath, "no process reads this FIFO");
        if (reason != ENOENT || nativePath.isEmpty())
            CannotCreate(nativePath, Reason(reason));
        const int created = ReplaceByCopy(LinkTarget(nativePath), nullptr, -1, bytes, options, nativePath);
        if (created != 0)
            CannotCreate(nativePath, Reason(created));
        return;
    }
    const auto closeFd = qScopeGuard([fd] { close(fd); });
    struct stat old;
    if (fstat(fd, &old) != 0)
        CannotCreate(nativePath, Reason(errno));
    if (!S_ISREG(old.st_mode)) {
        WriteThrough(fd, bytes, options, nativePath);
        return;
    }
    const QByteArray target = LinkTarget(nativePath);
    if (options.leftover) {
        for (const QByteArray& copy : SafeCopiesLeft(old, target))
            options.leftover(QStringLiteral("An earlier save of %1 was interrupted: its previous content is in %2")
                                 .arg(ShownPath(nativePath), ShownPath(copy)));
    }
    // A copy can take the place of only the one name of the file that is open.
    struct stat named;
    const bool sameFile = stat(target.constData(), &named) == 0 && named.st_dev == old.st_dev && named.st_ino == old.st_ino;
    if (old.st_nlink == 1 && sameFile && ReplaceByCopy(target, &old, fd, bytes, options, nativePath) == 0)
        return;
    WriteInPlace(fd, old, target, bytes, options, nativePath);
}

void WriteReportFile(const QString& path, const QStringList& lines, const SaveOptions& options)
{
    WriteReportFile(QFile::encodeName(path), lines, options);
}

void CheckReportTarget(const QByteArray& nativePath)
{
    if (nativePath.isEmpty())
        CannotCreate(nativePath, Reason(ENOENT));
    const QByteArray target = LinkTarget(nativePath);
    const QByteArray folder = FolderOf(target);
    const auto writable = [](const QByteArray& name, int mode) {
        return faccessat(AT_FDCWD, FolderName(name), mode, AT_EACCESS) == 0;
    };
    struct stat status;
    if (stat(target.constData(), &status) != 0) {
        const int reason = errno;
        if (reason != ENOENT)
            CannotCreate(nativePath, Reason(reason));
        if (!writable(folder, W_OK | X_OK))
            CannotCreate(nativePath, Reason(errno));
        return;
    }
    if (S_ISDIR(status.st_mode))
        CannotCreate(nativePath, Reason(EISDIR));
    // A special file is written as it is; a regular one is replaced from its folder, or written
    // in place.
    if (!writable(target, W_OK) && (!S_ISREG(status.st_mode) || !writable(folder, W_OK | X_OK)))
        CannotCreate(nativePath, Reason(errno));
}

} // namespace trunc32
