#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// What a save may do besides failing when its target makes it wait, and how it tells of a copy
// that an interrupted save left.
struct SaveOptions {
    // Empty: a FIFO without a reader fails at once, and a FIFO or device that takes no data for
    // 2 s fails with the count of bytes written. Set: the save waits on instead, and calls this
    // once with a note when it has waited 2 s (a pipeline may start its reader late).
    std::function<void(const QString& note)> waiting;
    // Called, before the save goes on, with a note naming each copy of the file's content that an
    // earlier, interrupted save left; the copies stay where they are.
    std::function<void(const QString& note)> leftover;
};

// Writes the lines to the file named by nativePath (the name's bytes, as the system takes them),
// each followed by CR LF, in the locale's encoding, with no byte-order mark or other framing; no
// lines give an empty file.
// - A regular file or a new name gets a complete copy beside it that then replaces it, with the
//   old file's owner, mode, access ACL and user.* attributes; a symbolic link keeps pointing to
//   the file it names.
// - A regular file that cannot be replaced that way (more than one hard link, a folder that
//   takes no new file, an owner or an attribute that cannot be given to the copy) is written in
//   place: first a complete, synced copy of its old content is made beside it, else in $TMPDIR
//   (named .trunc32bench-old-<device>-<inode>, see SafeCopyPrefix), then its new size is
//   reserved and the new content written; the copy is removed once that is synced. A kill
//   leaves the old content either under the name or in that copy.
// - A device, FIFO or terminal is written as it is (see SaveOptions for a FIFO without reader).
// A save that fails for want of space or rights leaves an existing regular file as it was.
// Raises "Cannot create file <path>: <reason>" when the file cannot be created, opened or put in
// place (the reason "no room for a safe copy" when no copy of the old content can be made), and
// "Failed to Save Stream: <path>: <reason>" when writing the text fails; the path is the bytes
// given. SIGXFSZ and SIGPIPE are ignored while the text is written, so they fail the write;
// SIGINT, SIGTERM and SIGHUP remove the save's temporary file before they end the process.
void WriteReportFile(const QByteArray& nativePath, const QStringList& lines, const SaveOptions& options = {});

// The same for any bytes, written exactly as given (the runner's JSON, CSV and SVG files).
void WriteFileBytes(const QByteArray& nativePath, const QByteArray& bytes, const SaveOptions& options = {});

// The same for a name as the file dialog gives it.
void WriteReportFile(const QString& path, const QStringList& lines, const SaveOptions& options = {});

// Whether WriteReportFile could write the file, judged without opening, creating or changing
// anything (so a FIFO is not waited for): raises "Cannot create file <path>: <reason>" when it
// could not, a missing folder, one that takes no new file, a folder as the target, or a special
// file that takes no writing.
void CheckReportTarget(const QByteArray& nativePath);

// The start of the names of the copies an in-place save makes of a file's old content: the same
// for every name of the file (its hard links), so the next save finds them.
QByteArray SafeCopyPrefix(dev_t device, ino_t inode);

// The steps of a save at which SaveStepHook is called (the kill tests pause there).
enum class SaveStep {
    ReplacementNamed,    // the replacing copy is complete under its temporary name
    SafeCopyMade,        // the old content's copy is synced and named; the file is untouched
    NewContentWritten,   // the new content is written over the old, not yet cut to its size
    NewContentSynced,    // the file holds the new content, synced; the copy is still there
};
Seam<void(SaveStep)>& SaveStepHook();

} // namespace trunc32
