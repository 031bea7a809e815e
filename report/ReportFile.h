#pragma once

#include <QString>
#include <QStringList>

// Writes the lines to the file at path, each followed by CR LF, in the locale's encoding, with no
// byte-order mark or other framing; no lines give an empty file. The text goes to a temporary
// file that replaces the target only once it is complete, so a failed save leaves an existing
// file as it was. Raises "Cannot create file <path>" when the file cannot be opened for
// writing, "Failed to Save Stream" when the writing fails.
void WriteReportFile(const QString& path, const QStringList& lines);
