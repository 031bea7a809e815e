#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace trunc32 {

// A print server of the tests' own: its configuration, spool, logs and socket live in a
// temporary folder, and this process and its children reach it (and only it) through
// CUPS_SERVER, so the machine's printers and default are never touched. With a queue, the
// default queue writes each job's PDF to OutputFile(). Needs root, as cupsd does.
class PrivateCupsd {
public:
    enum class Queue { None, DefaultFileQueue };

    explicit PrivateCupsd(Queue queue);
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Empty when the server runs (with its queue); otherwise what went wrong.
    const QString& Failure() const { return failure_; }

    static constexpr const char* QueueName = "TruncReportFile";
    QString OutputFile() const { return dir_.filePath("out/job.pdf"); }
    // The page log: one line per completed job, with its title and its number of pages.
    QString PageLog() const { return dir_.filePath("log/page_log"); }
    QString ErrorLog() const { return dir_.filePath("log/error_log"); }

private:
    bool Start();
    bool AddDefaultQueue();

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString failure_;
};

} // namespace trunc32
