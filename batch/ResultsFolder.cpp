/*
 * Names a run's document and stores it without replacing an existing file. WriteResultsDocument
 * checks the folder, then tries ResultsFileName with a rising attempt until an exclusive create
 * succeeds; after that it returns the path of a fully written file, or removes the file and
 * throws. Paths travel as encoded bytes and are decoded for Qt's file calls.
 */
#include "batch/ResultsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

// More runs than this in one second on one host and processor is no longer a clash but a fault.
constexpr int MostAttempts = 10'000;

// Each run of other characters becomes one '-', underscores included, so '_' only separates the
// parts of the finished name: "my_host 1" gives "my-host-1". An empty text becomes none, and a
// leading dot gets none before it: ".lab" turns into "host.lab", not a hidden file.
QString FileWord(const QString& text, const char* none)
{
    QString word = text;
    word.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("-"));
    return word.isEmpty() || word.startsWith(u'.') ? QLatin1StringView(none) + word : word;
}

std::string Shown(const QByteArray& path) { return ShownName(path.toStdString()); }

QByteArray PathIn(const QByteArray& folder, const QByteArray& leaf)
{
    return folder.endsWith('/') ? folder + leaf : folder + '/' + leaf;
}

} // namespace

QByteArray ResultsFileName(const RunContext& context, const QDateTime& utc, int attempt)
{
    const QString processor = QStringLiteral("%1-%2").arg(context.processor.family).arg(context.processor.model_number);
    QString name = FileWord(context.hostName, "host") + u'_' + processor + u'_' + utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (attempt > 1)
        name += QStringLiteral("-%1").arg(attempt);
    return QFile::encodeName(name + QStringLiteral(".json"));
}

void PrepareResultsFolder(const QByteArray& folder)
{
    const QString path = QFile::decodeName(folder);
    if (!QDir().mkpath(path))
        throw Exception("cannot make the results folder '" + Shown(folder) + "'");
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable())
        throw Exception("cannot write into the results folder '" + Shown(folder) + "'");
}

QByteArray WriteResultsDocument(const QByteArray& folder, const RunContext& context, const QByteArray& document, const QDateTime& utc)
{
    PrepareResultsFolder(folder);
    for (int attempt = 1; attempt <= MostAttempts; ++attempt) {
        const QByteArray path = PathIn(folder, ResultsFileName(context, utc, attempt));
        QFile file(QFile::decodeName(path));
        // NewOnly makes open fail when the name is taken, and only then is the next attempt tried;
        // another cause, such as a missing permission, throws at once.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;   // another run's, of the same second
            throw Exception("cannot create '" + Shown(path) + "': " + file.errorString().toStdString());
        }
        bool written = file.write(document) == document.size() && file.flush();
        // The reason is read before close(), which can replace it; close() can also fail itself,
        // and then its own reason is taken.
        QString why = file.errorString();
        file.close();
        if (written && file.error() != QFileDevice::NoError) {
            written = false;
            why = file.errorString();
        }
        if (written)
            return path;
        file.remove();   // half a document is none: --compare would skip it
        throw Exception("cannot write '" + Shown(path) + "': " + why.toStdString());
    }
    throw Exception("the results folder '" + Shown(folder) + "' holds " + std::to_string(MostAttempts) + " documents of this second already");
}

} // namespace trunc32
