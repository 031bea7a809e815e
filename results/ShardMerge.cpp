/*
 * Joins the shards' documents in two passes. The first takes them in the order given, holds each
 * against the first one and files it by shard number; after it, every number from 1 to the count
 * must be there. The second walks them in shard order, so the order they were given in does not
 * change the merged results, and joins the checks at the same position in every document into one.
 * The map points into the caller's documents, while the record returned holds its own copies.
 */
#include "results/ShardMerge.h"

#include <algorithm>
#include <map>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

std::string Shown(const RunDocument& document) { return ShownName(document.name); }

std::string CheckName(const ValidationResult& r)
{
    return r.candidate + " under " + r.settingNames.precision.toStdString() + '/' + r.settingNames.rounding.toStdString();
}

// Raises unless the document can be one of the first's shards: the same routines' code, settings and run.
void CheckBelongs(const RunDocument& first, const RunDocument& other)
{
    // The order of the tests decides the message. A run identifier also covers the routines' code
    // and the settings, so comparing it first would hide which of them differs.
    const std::string name = Shown(other);
    for (const RoutineOrigin& routine : other.routines) {
        const auto same = std::find_if(first.routines.begin(), first.routines.end(), [&](const RoutineOrigin& o) { return o.candidate == routine.candidate; });
        // A routine the first document lacks passes here and is left to the run comparison below.
        if (same != first.routines.end() && same->codeHash != routine.codeHash)
            throw Exception(name + ": another routine's code: " + routine.candidate.toStdString() + "'s code hash " + routine.codeHash + ", not "
                + same->codeHash + " as in " + Shown(first));
    }
    // Checks are paired by position, which means something only when both lists are equally long.
    // Unequal lists get their message at the end, and pairs of different candidates or modes are
    // left to MergeShards.
    if (other.wide.size() == first.wide.size())
        for (std::size_t i = 0; i < other.wide.size(); ++i) {
            const ValidationResult& a = first.wide[i].result;
            const ValidationResult& b = other.wide[i].result;
            if (a.candidate == b.candidate && a.mode == b.mode
                && (a.settingNames.precision != b.settingNames.precision || a.settingNames.rounding != b.settingNames.rounding))
                throw Exception(name + ": another setting: " + CheckName(b) + ", not " + CheckName(a) + " as in " + Shown(first));
        }
    if (other.run != first.run)
        throw Exception(name + ": a shard of another run (" + other.run.toStdString() + ", not " + first.run.toStdString() + " as " + Shown(first)
            + ")");
    if (other.wide.size() != first.wide.size())
        throw Exception(name + ": " + std::to_string(other.wide.size()) + " wide checks, not " + std::to_string(first.wide.size()) + " as "
            + Shown(first));
}

// The counts a merge sums.
constexpr std::uint64_t ValidationResult::*SummedCounts[] = {&ValidationResult::valuesChecked, &ValidationResult::refused,
    &ValidationResult::answeredByContract, &ValidationResult::refusalsByDesign, &ValidationResult::faultPathsConfirmed,
    &ValidationResult::disagreements};

// The checks of one candidate and setting, one per shard in the shards' order, as one.
RoundValidation Merged(const std::vector<const RoundValidation*>& parts, const QString& run)
{
    // Starts as a copy of the first shard's result, so what is not reset below, such as mode,
    // type, setting and range, stays as that shard had it.
    RoundValidation merged{parts.front()->round, parts.front()->result, MergedShards{run, parts.size(), {}, 0}};
    ValidationResult& r = merged.result;
    // Cleared because the loop adds the first shard again: refusals of 3, 0 and 2 must give 5, not
    // 8.
    for (const auto count : SummedCounts)
        r.*count = 0;
    r.seconds = 0;
    r.first.clear();
    r.stoppedAtMaximum = false;
    r.error.clear();
    // A shard count of 0 marks the result as a whole run's, no longer a shard's.
    r.wide.shard = r.wide.shards = r.wide.shardFirst = r.wide.shardLast = 0;
    for (const RoundValidation* part : parts) {
        const ValidationResult& p = part->result;
        for (const auto count : SummedCounts)
            r.*count += p.*count;
        r.first.insert(r.first.end(), p.first.begin(), p.first.end());
        // The parts come in shard order, so this list is ascending.
        if (p.stoppedAtMaximum)
            merged.merged->stoppedAtMaximum.push_back(p.wide.shard);
        r.stoppedAtMaximum = r.stoppedAtMaximum || p.stoppedAtMaximum;
        // The lowest shard with an error gives the text; later errors are not added.
        if (r.error.empty())
            r.error = p.error;
        // Shards that took 10, 12 and 11 seconds give 12 here and 33 in the sum.
        r.seconds = std::max(r.seconds, p.seconds);
        merged.merged->secondsSummed += p.seconds;
        r.wide.threads = std::max(r.wide.threads, p.wide.threads);
    }
    // Each shard's are its lowest: the lowest of all are among them.
    std::stable_sort(r.first.begin(), r.first.end(), [](const Diagnosis& a, const Diagnosis& b) { return a.where < b.where; });
    // Cut only after sorting, or high inputs of an early shard would push out lower ones of a
    // later shard. The disagreements count still covers them all.
    if (r.first.size() > ReportedDisagreements)
        r.first.resize(ReportedDisagreements);
    // Replaces the outcome copied from the first shard, so it needs the finished sums.
    r.outcome = WideOutcome(r);
    return merged;
}

} // namespace

RunRecord MergeShards(const std::vector<RunDocument>& documents)
{
    if (documents.empty())
        throw Exception("no document to merge");
    std::map<std::uint64_t, const RunDocument*> byShard;
    for (const RunDocument& document : documents) {
        // Comes first because the lines below take the front of this list.
        if (document.wide.empty())
            throw Exception(Shown(document) + ": holds no wide check to merge");
        if (document.others != 0)
            throw Exception(Shown(document) + ": holds suites, timings, --develop or --probe entries beside its wide checks, which a "
                "merge cannot join; a shard's run holds wide checks only");
        const WideRunInfo& shard = document.wide.front().result.wide;
        // Tested before CheckBelongs, so a run without shards is told so and not called a shard of
        // another run.
        if (std::any_of(document.wide.begin(), document.wide.end(), [](const RoundValidation& v) { return v.result.wide.shards == 0; }))
            throw Exception(Shown(document) + ": not a shard's document (its wide checks ran without --shard)");
        CheckBelongs(documents.front(), document);
        if (std::any_of(document.wide.begin(), document.wide.end(), [&](const RoundValidation& v) { return v.result.wide.shard != shard.shard; }))
            throw Exception(Shown(document) + ": holds checks of several shards");
        // emplace leaves an entry already there in place, so at then points to the earlier
        // document, which the message names.
        const auto [at, added] = byShard.emplace(shard.shard, &document);
        if (!added)
            throw Exception(Shown(document) + ": shard " + std::to_string(shard.shard) + " of " + std::to_string(shard.shards) + " again, as "
                + Shown(*at->second));
    }
    const std::uint64_t shards = documents.front().wide.front().result.wide.shards;
    // Reading has already refused numbers outside 1 to the count, so passing this loop means
    // exactly one document per shard. With shards 1 and 3 of 3, it stops at 2.
    for (std::uint64_t k = 1; k <= shards; ++k)
        if (!byShard.contains(k))
            throw Exception("shard " + std::to_string(k) + " of " + std::to_string(shards) + " of run " + documents.front().run.toStdString()
                + " is missing: no document given holds it");
    RunRecord record;
    // The lowest shard, which need not be the first document given.
    const RunDocument& first = *byShard.begin()->second;
    record.routines = first.routines;
    record.contextAsRead = first.context;
    record.context = ContextOf(first.context);
    for (const auto& [index, document] : byShard)
        record.shards.push_back({index, document->name, document->context});
    for (std::size_t i = 0; i < first.wide.size(); ++i) {
        std::vector<const RoundValidation*> parts;
        for (const auto& [index, document] : byShard) {
            // The index holds for every document because CheckBelongs has made their check counts
            // equal.
            const RoundValidation& part = document->wide[i];
            if (part.result.candidate != first.wide[i].result.candidate || part.result.mode != first.wide[i].result.mode)
                throw Exception(Shown(*document) + ": its checks are not in " + Shown(first) + "'s order");
            parts.push_back(&part);
        }
        record.validations.push_back(Merged(parts, first.run));
    }
    return record;
}

} // namespace trunc32
