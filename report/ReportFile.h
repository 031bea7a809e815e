#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the lines to the file named by nativePath (the name's bytes, as the system takes them),
// each followed by CR LF, in the locale's encoding, with no byte-order mark or other framing; no
// lines give an empty file.
// - A regular file or a new name gets a complete copy beside it that then replaces it, with the
//   old file's owner and mode; a symbolic link keeps pointing to the file it names.
// - A regular file that cannot be replaced that way (more than one hard link, a folder that
//   takes no new file, an owner that cannot be given to the copy) is written in place, once its
//   new size is reserved.
// - A device, FIFO or terminal is written as it is; a FIFO waits for its reader.
// A save that fails for want of space or rights leaves an existing regular file as it was.
// Raises "Cannot create file <path>" when the file cannot be created, opened or put in place,
// "Failed to Save Stream" when writing the text fails; the path in the message is the bytes
// given. SIGXFSZ and SIGPIPE are ignored while the text is written, so they fail the write.
void WriteReportFile(const QByteArray& nativePath, const QStringList& lines);

// The same for any bytes, written exactly as given (the runner's JSON, CSV and SVG files).
void WriteFileBytes(const QByteArray& nativePath, const QByteArray& bytes);

// The same for a name as the file dialog gives it.
void WriteReportFile(const QString& path, const QStringList& lines);

// Whether WriteReportFile could write the file, judged without opening, creating or changing
// anything (so a FIFO is not waited for): raises "Cannot create file <path>" when it could not,
// a missing folder, one that takes no new file, or a special file that takes no writing.
void CheckReportTarget(const QByteArray& nativePath);
