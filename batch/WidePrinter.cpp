/*
 * Turns the events and results of wide runs into text, splitting it between the two streams.
 * Progress events redraw one line, which is finished when its subject changes or a result arrives,
 * so that a summary does not run into it. A result then becomes one sentence built from optional
 * clauses, followed by its first diagnoses. A separate helper limits the thread count before a
 * run.
 */
#include "batch/WidePrinter.h"

#include <cstdio>
#include <ostream>

#include "batch/RunOutput.h"
#include "candidates/CandidateRegistry.h"
#include "report/Processors.h"

namespace trunc32 {

namespace {

// Rounds to the nearest second and does not carry minutes into hours: 59.6 gives "1:00", 3725
// gives "62:05".
std::string Duration(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

WidePrinter::WidePrinter(std::ostream& out, std::ostream& err, bool quiet, bool terminal, int rounds)
    : out_(out), err_(err), quiet_(quiet), rounds_(rounds), progress_(err, terminal)
{
}

bool WidePrinter::Print(const ProgressEvent& event, int round)
{
    switch (event.kind) {
    case ProgressEvent::Kind::WideStarted:
        out_ << event.detail.toStdString() << '\n';
        return true;
    case ProgressEvent::Kind::WideNote:
        err_ << Program << event.detail.toStdString() << '\n' << std::flush;
        return true;
    case ProgressEvent::Kind::InputsChecked:
        break;
    // Other kinds are left to the caller, with nothing printed and the progress line untouched.
    default:
        return false;
    }
    // Still true when quiet: the event belongs to a wide run, so the caller must not handle it as
    // its own.
    if (quiet_)
        return true;
    // A run with no inputs counts as complete, which also avoids dividing by zero.
    const double fraction = event.total == 0 ? 1.0 : static_cast<double>(event.done) / static_cast<double>(event.total);
    const double rate = event.seconds > 0 ? static_cast<double>(event.done) / event.seconds : 0.0;
    // The time left assumes the average rate so far: 250 of 1000 inputs in 5 s is 50 a second, so
    // 750 more take 15 s, shown as "0:15". Without a rate yet it shows "0:00".
    const double left = rate > 0 ? static_cast<double>(event.total - event.done) / rate : 0.0;
    // Each candidate and setting ends its own line.
    const std::string name = event.candidate.toStdString();
    const std::string setting = event.detail.toStdString();
    const std::string subject = name + ' ' + setting;
    if (subject != progressOf_)
        progress_.Finish();
    progressOf_ = subject;
    char rounds[48] = "";
    // With a single round the text stays empty and adds nothing to the line.
    if (rounds_ > 1)
        std::snprintf(rounds, sizeof rounds, "round %d of %d, ", round + 1, rounds_);
    char text[200];
    std::snprintf(text, sizeof text, "%s%s %s: %.1f%%, %.0f inputs/s, %s left", rounds, name.c_str(), setting.c_str(), 100.0 * fraction, rate,
        Duration(left).c_str());
    progress_.Show(text);
    return true;
}

// The counts, then the first disagreements with their diagnosis.
void WidePrinter::Print(const ValidationResult& result)
{
    progress_.Finish();
    out_ << result.candidate << ' ' << SettingName(result.setting) << ": " << result.valuesChecked << " inputs checked, ";
    // A loaded routine's run that its judge process could not bring back has no count of
    // disagreements to give: it says why it ended.
    if (!result.error.empty() && result.failure) {
        // The reason goes to both streams, so the results on out explain the absent counts even
        // when err is not kept.
        out_ << "then failed: " << result.error << '\n';
        err_ << Program << result.candidate << ' ' << SettingName(result.setting) << ": " << result.error << '\n';
        out_.flush();
        return;
    }
    // A routine that does not raise answers what the reference refuses; it does not refuse it.
    if (result.contractRaises)
        out_ << result.refused << " refused (the fault raised unmasked on " << result.faultPathsConfirmed << " of them), ";
    else
        out_ << result.refused << " refused by the reference, answered as contract " << result.contract << " says, ";
    if (result.refusalsByDesign != 0) {
        // The lookup may find nothing; the wording for the SSE routines is then used.
        const Candidate* candidate = Candidates().Find(result.candidate);
        out_ << result.refusalsByDesign
             << (candidate && candidate->Loaded() ? " refused at -2147483648 through the integer-overflow error, as its contract allows, "
                                                  : " refused at -2147483648 by the SSE routines' design, ");
    }
    if (result.wide.refusals == RefusalJudging::Sampled)
        out_ << "refusals sampled (one in " << RefusalSampleSpacing << " judged by its own call, the rest by their value), ";
    // A run that stopped at its maximum knows only a lower bound, so the count is worded as one.
    if (result.stoppedAtMaximum)
        out_ << "at least ";
    out_ << result.disagreements << (result.disagreements == 1 ? " disagreement" : " disagreements");
    out_ << (result.stoppedAtMaximum ? " (stopped there, the rest unchecked)\n" : "\n");
    // A result without a wide mode is treated as Bits, where the input's bits alone identify it
    // and no position is printed.
    const WideWhere where = WideModeOf(result) ? WideModeOf(result)->where : WideWhere::Bits;
    for (const Diagnosis& d : result.first) {
        out_ << "  ";
        if (where == WideWhere::Line)
            out_ << "line " << d.where << ": ";
        else if (where == WideWhere::Input)
            out_ << "input " << d.where << ' ';
        out_ << d.inputBits << " (" << d.input << "): expected " << d.expected << ", got " << d.got << '\n';
    }
    // An error that did not end the run as a failure comes here, after the full counts, and goes
    // to err only.
    if (!result.error.empty())
        err_ << Program << result.candidate << ' ' << SettingName(result.setting) << ": " << result.error << '\n';
    out_.flush();
}

WideRunSettings WithThreadsCut(const WideRunSettings& settings, std::ostream& err)
{
    // More threads than processors give the same results; far more only cost memory.
    WideRunSettings cut = settings;
    // With 8 usable processors the limit is 32: a request for 40 is cut to 32, while 32 passes
    // unchanged and without a note.
    const unsigned most = 4 * UsableProcessors();
    if (cut.threads > most) {
        err << Program << "--threads " << cut.threads << " is more than 4 x the " << UsableProcessors()
            << " processors this run may use; running " << most << " threads\n";
        cut.threads = most;
    }
    return cut;
}

} // namespace trunc32
