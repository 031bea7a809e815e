// The wide modes run by the session as its other commands are: on the candidates its selections
// put in the cells, under the setting in force, the results and progress through its sinks.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "fpcontrol/Exception.h"
#include "tests/support/SessionFixture.h"
#include "validation/wide/WideModes.h"

using namespace trunc32;

namespace {

// Gathers what the session hands to its sinks, in order of arrival. The vectors keep growing from
// run to run, so a test that runs twice has to clear what it will count again.
class SessionWideRun : public SessionTest {
protected:
    SessionWideRun()
    {
        ResultSinks sinks;
        sinks.validation = [this](const ValidationResult& result) { results.push_back(result); };
        sinks.progress = [this](const ProgressEvent& event) { events.push_back(event); };
        session.SetSinks(std::move(sinks));
    }
    // The sinks capture this, while the session belongs to the base and outlives the vectors here;
    // empty sinks go in before those vectors are destroyed.
    ~SessionWideRun() override { session.SetSinks({}); }

    // The name has to be that of a shipped mode, as the search's result is dereferenced as it
    // stands. A reference comes back because a result's mode is compared by address.
    static const WideMode& Mode(std::string_view name)
    {
        const auto modes = ShippedWideModes();
        return *std::find_if(modes.begin(), modes.end(), [&](const WideMode& mode) { return mode.name == name; });
    }

    std::vector<ProgressEvent> Of(ProgressEvent::Kind kind) const
    {
        std::vector<ProgressEvent> selected;
        std::copy_if(events.begin(), events.end(), std::back_inserter(selected), [kind](const ProgressEvent& e) { return e.kind == kind; });
        return selected;
    }

    std::vector<ValidationResult> results;
    std::vector<ProgressEvent> events;
};

TEST_F(SessionWideRun, TheWalkTakesTheSelectedCandidateUnderTheSettingInForceAndHandsItsResultToTheSinks)
{
    SelectText(SelectionGroup::Single, "Trunc32SingleMWT");
    // Only the precision is chosen here; the rmNearest expected below is the rounding the session
    // already has.
    SelectText(SelectionGroup::Precision, "Double");
    WideRequest request{"single"};
    // Both ends are walked: 0x449A52FF - 0x449A5200 + 1 = 256 patterns.
    request.settings.first = 0x449A5200;
    request.settings.last = 0x449A52FF;
    request.settings.threads = 2;
    session.RunWide(Mode("exhaustive"), request);

    ASSERT_EQ(results.size(), 1u);
    const ValidationResult& result = results[0];
    EXPECT_EQ(result.candidate, "Trunc32SingleMWT");
    EXPECT_EQ(SettingName(result.setting), "Double/rmNearest");
    EXPECT_EQ(result.valuesChecked, 256u);
    EXPECT_EQ(result.outcome, Outcome::Passed);
    EXPECT_EQ(result.wide.mode, &Mode("exhaustive"));
    EXPECT_EQ(result.wide.first, 0x449A5200u);
    EXPECT_EQ(result.wide.last, 0x449A52FFu);
    EXPECT_EQ(result.wide.threads, 2u);
    // The request sets no maximum, so the result has to record the default.
    EXPECT_EQ(result.wide.maxDisagreements, 1000u);

    const auto started = Of(ProgressEvent::Kind::WideStarted);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].detail, "Every single from 0x449A5200 to 0x449A52FF against TruncSingleRTL");
    const auto checked = Of(ProgressEvent::Kind::InputsChecked);
    ASSERT_FALSE(checked.empty());
    EXPECT_EQ(checked.back().candidate, "Trunc32SingleMWT");
    EXPECT_EQ(checked.back().detail, "Double/rmNearest");
    // How many progress events come is left open; the last one has to show the run complete.
    EXPECT_EQ(checked.back().done, checked.back().total);
    EXPECT_TRUE(presented.isEmpty()) << presented.join(u'|').toStdString();
}

TEST_F(SessionWideRun, EveryCandidateOfTheTypeWhereTheRequestSaysSoAndOnlyForThatType)
{
    WideRequest every{"single"};
    every.settings.first = 0x3F800000;
    every.settings.last = 0x3F8000FF;
    every.everyCandidateOf = InputType::Single;
    session.RunWide(Mode("exhaustive"), every);
    std::vector<std::string> names;
    for (const ValidationResult& result : results)
        names.push_back(result.candidate);
    std::vector<std::string> registered;
    for (const Candidate& candidate : Candidates().Of(InputType::Single))
        registered.push_back(candidate.name);
    // Comparing the vectors checks the order too: results arrive in the order of registration, one
    // for each candidate.
    EXPECT_EQ(names, registered);

    // A sample of doubles takes the active Double candidate all the same.
    results.clear();
    WideRequest sample{"double 10"};
    sample.settings.seed = 3;
    // The sample is of doubles, so asking for every Single candidate does not apply to it and one
    // result comes back.
    sample.everyCandidateOf = InputType::Single;
    session.RunWide(Mode("sample"), sample);
    ASSERT_EQ(results.size(), 1u);
    // This test selects no candidate, so the active Double one is the first registered.
    EXPECT_EQ(results[0].candidate, Candidates().Of(InputType::Double).front().name);
    EXPECT_EQ(results[0].wide.seed, 3u);
}

TEST_F(SessionWideRun, AnErrorThatEndsTheRunIsRaisedAndNoResultReachesTheSink)
{
    // The file cannot be opened, and the error has to come before the run announces itself, hence
    // no WideStarted event either.
    EXPECT_THROW(session.RunWide(Mode("vectors"), {"/nonexistent/vectors.txt"}), Exception);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(Of(ProgressEvent::Kind::WideStarted).empty());
}

} // namespace
