/*
 * Turns progress events into text on err, built from the round's prefix, the candidate's name and
 * what happened to it. TimedRound or WarmUpRound sets the state that Where reads, so it must be
 * called before that round's events arrive. A start event starts the candidate's timer and its end
 * event reads it; quiet mode returns before either and prints only diagnoses.
 */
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

// line_ is told it writes to a terminal because Show is called only where terminal_ is set;
// elsewhere lines go straight to err_.
ProgressPrinter::ProgressPrinter(std::ostream& err, int rounds, bool quiet, bool terminal)
    : err_(err), rounds_(rounds), quiet_(quiet), terminal_(terminal && !quiet), line_(err, true)
{
    run_.start();
}

void ProgressPrinter::TimedRound(int round)
{
    warmUp_ = -1;
    roundStarted_ = run_.elapsed();
    // The first round of a pass runs the validations too: the pace is the later rounds'.
    if (round <= 1)
        passStarted_ = roundStarted_;
    round_ = round;
}

void ProgressPrinter::WarmUpRound(int round, int warmUps)
{
    warmUp_ = round;
    warmUps_ = warmUps;
}

std::string ProgressPrinter::Where() const
{
    if (warmUp_ >= 0)
        return "warm-up round " + std::to_string(warmUp_ + 1) + " of " + std::to_string(warmUps_) + ": ";
    if (rounds_ <= 1)
        return {};
    std::string where = "round " + std::to_string(round_ + 1) + " of " + std::to_string(rounds_);
    // Round 1 moved passStarted_ to its own start, so from round_ 2 on the gap to roundStarted_
    // spans round_ - 1 whole rounds. With 5 rounds, the second begun at 10 s and the fourth
    // (round_ 3) at 30 s, the pace is 20 / 2 = 10 s; 4 s into the fourth, 10 * 2 - 4 = 16 s are
    // left.
    if (round_ > 1) {
        const double perRound = static_cast<double>(roundStarted_ - passStarted_) / 1000.0 / (round_ - 1);
        const double left = std::max(0.0, perRound * (rounds_ - round_) - static_cast<double>(run_.elapsed() - roundStarted_) / 1000.0);
        where += ", about " + QString::number(left, 'f', 0).toStdString() + " s left";
    }
    return where + ": ";
}

void ProgressPrinter::operator()(const ProgressEvent& event)
{
    if (quiet_) {
        if (!event.diagnosis.isEmpty()) {
            err_ << event.candidate.toStdString() << ": " << event.detail.toStdString() << '\n';
            PrintDiagnosis(err_, event);
        }
        return;
    }
    const std::string name = event.candidate.toStdString();
    const std::string where = Where();
    switch (event.kind) {
    case ProgressEvent::Kind::CandidateStarted:
        started_[name].start();
        if (terminal_)
            line_.Show(where + name + ": started");
        else
            err_ << where << name << ": started\n";
        break;
    case ProgressEvent::Kind::CheckReached:
        if (terminal_)
            line_.Show(where + name + ": " + event.detail.toStdString());
        break;
    case ProgressEvent::Kind::WideStarted:
    case ProgressEvent::Kind::WideNote:
    case ProgressEvent::Kind::InputsChecked:   // the wide runs' lines are WidePrinter's
        break;
    case ProgressEvent::Kind::CandidateEnded:
        PrintEnd(event, where);
        break;
    }
    err_.flush();
}

void ProgressPrinter::PrintEnd(const ProgressEvent& event, const std::string& where)
{
    const std::string name = event.candidate.toStdString();
    // An end without a start gets a timer just added by operator[] and never started, which counts
    // as 0 s.
    const double seconds = started_[name].isValid() ? started_[name].elapsed() / 1000.0 : 0.0;
    const std::string text = where + name + ": " + event.detail.toStdString() + " (" + QString::number(seconds, 'f', 1).toStdString() + " s)";
    if (terminal_ && event.diagnosis.isEmpty()) {
        line_.Show(text);
        return;
    }
    line_.Finish();
    err_ << text << '\n';
    PrintDiagnosis(err_, event);
}

} // namespace trunc32
