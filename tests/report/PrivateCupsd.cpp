/*
 * Runs a private cupsd for the print tests and, on request, gives it one default queue that writes
 * to a file. The constructor builds the folder tree and configuration, redirects this process's
 * CUPS environment, starts the server and waits for its socket before lpadmin adds the queue. The
 * steps depend on that order, and the first to fail records its reason in failure_ and stops the
 * rest. Nothing is thrown, so callers must look at Failure() before printing.
 */
#include "tests/report/PrivateCupsd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace trunc32 {

namespace {

// True only if the whole text was written. The count compared is of UTF-8 bytes, not characters:
// "é" is one character but two bytes.
bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A PDF printer: the job's PDF goes through the standard PDF filter and is written out as is.
const char* const ReportFilePpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TRUNCRPT.PPD"
*Manufacturer: "Trunc32bench tests"
*Product: "(Report File)"
*ModelName: "Report File"
*ShortNickName: "Report File"
*NickName: "Report File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

} // namespace

PrivateCupsd::PrivateCupsd(Queue queue)
{
    // A failed start skips the queue, so the reason it stored is not overwritten by a later
    // lpadmin error.
    if (Start() && queue == Queue::DefaultFileQueue)
        AddDefaultQueue();
}

PrivateCupsd::~PrivateCupsd()
{
    // The server is stopped here, before the members are destroyed, so it is no longer using the
    // temporary folder when that is removed. It gets 10 seconds to end by itself, then is killed.
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

bool PrivateCupsd::Start()
{
    if (!dir_.isValid()) {
        failure_ = "no temporary folder";
        return false;
    }
    const QString root = dir_.path();
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out"})
        QDir(root).mkpath(sub);
    // The filters run as an unprivileged user and must reach the spool through these folders.
    for (const char* sub : {"", "conf", "spool", "spool/tmp", "cache", "state", "log", "out"})
        QFile::setPermissions(QDir(root).filePath(sub), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::ExeOther);

    const QString socket = QDir(root).filePath("cups.sock");
    const QString cupsdConf = QDir(root).filePath("conf/cupsd.conf");
    const QString filesConf = QDir(root).filePath("conf/cups-files.conf");
    const bool written = WriteText(cupsdConf, QStringLiteral(
        "Listen %1\n"
        "LogLevel info\n"
        "Browsing No\n"
        "DefaultAuthType None\n"
        "WebInterface No\n"
        "PreserveJobHistory Yes\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(socket))
        && WriteText(filesConf, QStringLiteral(
        "ServerRoot %1/conf\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/spool/tmp\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "ErrorLog %1/log/error_log\n"
        "AccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\n"
        "FileDevice Yes\n").arg(root));
    if (!written) {
        failure_ = "cannot write the configuration";
        return false;
    }

    // This process and every client it starts talk to this server, and read no user or system
    // client settings (lpoptions, client.conf) that could name another default.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    qputenv("CUPS_SERVERROOT", QDir(root).filePath("conf").toLocal8Bit());
    qputenv("HOME", root.toLocal8Bit());
    // If set, either variable would name a default destination ahead of the server's own.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");

    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so it remains this object's child and the destructor
    // can terminate it.
    cupsd_.start("/usr/sbin/cupsd", {"-f", "-c", cupsdConf, "-s", filesConf});
    if (!cupsd_.waitForStarted(10000)) {
        failure_ = "cupsd does not start: " + cupsd_.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // A started process is not yet a listening one. The socket file's appearance is taken as the
    // sign that clients can connect, polled every 50 ms for up to about 15 seconds.
    while (!QFileInfo::exists(socket)) {
        if (cupsd_.state() == QProcess::NotRunning || waited.elapsed() > 15000) {
            failure_ = "cupsd did not open its socket: " + QString::fromLocal8Bit(cupsd_.readAll());
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool PrivateCupsd::AddDefaultQueue()
{
    const QString ppd = dir_.filePath("report-file.ppd");
    if (!WriteText(ppd, QString::fromLatin1(ReportFilePpd))) {
        failure_ = "cannot write the PPD";
        return false;
    }
    // Success needs all three: lpadmin ends within 30 seconds, ends normally and returns 0.
    // Otherwise its merged output goes into failure_.
    const auto run = [this](const QStringList& arguments) {
        QProcess lpadmin;
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start("/usr/sbin/lpadmin", arguments);
        if (!lpadmin.waitForFinished(30000) || lpadmin.exitStatus() != QProcess::NormalExit || lpadmin.exitCode() != 0) {
            failure_ = "lpadmin " + arguments.join(' ') + ": " + QString::fromLocal8Bit(lpadmin.readAll());
            return false;
        }
        return true;
    };
    // The queue must exist before -d can make it the default, so the second command runs only if
    // the first succeeded. The file: device is accepted because the configuration sets FileDevice
    // Yes.
    return run({"-p", QueueName, "-E", "-v", "file:" + OutputFile(), "-P", ppd}) && run({"-d", QueueName});
}

} // namespace trunc32
