#include "batch/ProgressPrinter.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>

namespace trunc32 {

namespace {

// Why a candidate failed, indented under its line.
void PrintDiagnosis(std::ostream& err, const ProgressEvent& event)
{
    for (const QString& line : event.diagnosis.split(u'\n', Qt::SkipEmptyParts))
        err << "  " << line.toStdString() << '\n';
}

} // namespace

ProgressPrinter::ProgressPrinter(std::ostream& err, int rounds, bool quiet) : err_(err), rounds_(rounds), quiet_(quiet) { run_.start(); }

void ProgressPrinter::operator()(const ProgressEvent& event, int round)
{
    if (!quiet_) {
        Print(event, round);
    } else if (!event.diagnosis.isEmpty()) {
        err_ << event.candidate.toStdString() << ": " << event.detail.toStdString() << '\n';
        PrintDiagnosis(err_, event);
    }
}

void ProgressPrinter::Print(const ProgressEvent& event, int round)
{
    const std::string name = event.candidate.toStdString();
    std::string where;
    if (rounds_ > 1) {
        if (round != round_) {
            round_ = round;
            roundStarted_ = run_.elapsed();
            if (round == 0)   // the next setting's pass
                passStarted_ = roundStarted_;
        }
        where = "round " + std::to_string(round + 1) + " of " + std::to_string(rounds_);
        if (round > 0) {
            const double perRound = static_cast<double>(roundStarted_ - passStarted_) / 1000.0 / round;
            const double left = std::max(0.0, perRound * (rounds_ - round) - static_cast<double>(run_.elapsed() - roundStarted_) / 1000.0);
            where += ", about " + QString::number(left, 'f', 0).toStdString() + " s left";
        }
        where += ": ";
    }
    switch (event.kind) {
    case ProgressEvent::Kind::CandidateStarted:
        started_[name].start();
        err_ << where << name << ": started\n";
        break;
    case ProgressEvent::Kind::CheckReached:
    case ProgressEvent::Kind::WideStarted:
    case ProgressEvent::Kind::WideNote:
    case ProgressEvent::Kind::InputsChecked:   // the wide runs' lines are WidePrinter's
        break;
    case ProgressEvent::Kind::CandidateEnded: {
        const double seconds = started_[name].isValid() ? started_[name].elapsed() / 1000.0 : 0.0;
        err_ << where << name << ": " << event.detail.toStdString() << " (" << QString::number(seconds, 'f', 1).toStdString() << " s)\n";
        PrintDiagnosis(err_, event);
        break;
    }
    }
    err_.flush();
}

} // namespace trunc32
