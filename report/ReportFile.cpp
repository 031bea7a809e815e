#include "ReportFile.h"

#include <QByteArray>
#include <QSaveFile>

#include "Exception.h"

void WriteReportFile(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }

    QSaveFile file(path);
    // A writable file in a folder where no temporary file can be made is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception("Cannot create file " + path.toStdString());
    // commit() would rename the file into place even when the flush of the buffered text failed:
    // flush first, so a failed write never replaces the previous file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw Exception("Failed to Save Stream");
}
