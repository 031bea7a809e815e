/*
 * Collects a snapshot of the machine, the build and the floating-point setting for the reporters.
 * The cache figures come from text files under /sys, read by one helper and parsed by two others.
 * A source that can't be read leaves an empty or zero field instead of ending the run.
 */
#include "benchmark/RunContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Version.h"

namespace trunc32 {

namespace {

// Trimming drops the newline that ends such a file, without which SizeOf would miss the unit
// letter. A file that can't be opened reads as empty, which later parses as 0.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// "32K" or "1024K" or "8M", as the cache folders give sizes.
long long SizeOf(QByteArray text)
{
    // "32K" loses its letter and gives 32 * 1024 = 32768; text without a unit is taken as bytes.
    long long factor = 1;
    if (text.endsWith('K'))
        factor = 1024;
    else if (text.endsWith('M'))
        factor = 1024 * 1024;
    if (factor != 1)
        text.chop(1);
    return text.toLongLong() * factor;
}

// Processors in a list such as "0-3,8-11".
int CountOfList(const QByteArray& list)
{
    int count = 0;
    for (const QByteArray& range : list.split(',')) {
        const QList<QByteArray> ends = range.split('-');
        // Both ends of a range count: "0-3,8-11" gives 4 + 4 = 8, and a lone "5" gives 1.
        // Splitting an empty list still yields one empty piece, hence the 0.
        count += ends.size() == 2 ? ends[1].toInt() - ends[0].toInt() + 1 : (range.isEmpty() ? 0 : 1);
    }
    return count;
}

std::vector<CacheInfo> Caches()
{
    std::vector<CacheInfo> caches;
    const QDir folder(QStringLiteral("/sys/devices/system/cpu/cpu0/cache"));
    for (const QString& index : folder.entryList({QStringLiteral("index*")}, QDir::Dirs, QDir::Name)) {
        const QString base = folder.filePath(index) + u'/';
        caches.push_back({QString::fromLatin1(ReadFile(base + "type")), ReadFile(base + "level").toInt(),
            SizeOf(ReadFile(base + "size")), CountOfList(ReadFile(base + "shared_cpu_list"))});
    }
    return caches;
}

} // namespace

const char* ToolVersion() { return FileVersion; }

RunContext GatherContext(const QString& executable, std::optional<int> pinnedCpu, bool pauses)
{
    RunContext context;
    const QDateTime now = QDateTime::currentDateTime();
    // A plain local time prints without its offset in this format, so it is first converted to a
    // fixed offset.
    context.date = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    context.hostName = QSysInfo::machineHostName();
    context.executable = executable;
    context.numCpus = static_cast<int>(UsableProcessors());
    context.pinnedCpu = pinnedCpu;
    context.processor = ReadProcessorInfo().value_or(ProcessorInfo{});
    context.caches = Caches();
    // Fewer than three samples, or a failure, clears all three, so no partial reading is reported.
    if (getloadavg(context.loadAverage.data(), 3) != 3)
        context.loadAverage = {};
    utsname names{};
    if (uname(&names) == 0)
        context.kernel = QString::fromLatin1(names.release) + u' ' + QString::fromLatin1(names.version);
    context.compiler = QStringLiteral("g++ " __VERSION__);
    context.buildType = QStringLiteral(TRUNC32_BUILD_TYPE);
    context.version = QString::fromLatin1(ToolVersion());
    context.setting = SettingInForce();
    context.pauses = pauses;
    return context;
}

} // namespace trunc32
