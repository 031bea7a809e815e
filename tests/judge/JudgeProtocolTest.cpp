// Every record of the judge's protocol, with a value in every field, read back as written.

#include <gtest/gtest.h>

#include "judge/JudgeProtocol.h"

using namespace trunc32;

namespace {

// Sends a value through the encoder, the frame reader and the decoder and returns what comes out.
// T needs a default constructor, and a value that cannot be decoded is still returned, so the
// caller's comparisons report on it as well.
template <class T> T RoundTrip(RecordKind kind, const T& value)
{
    FrameReader reader;
    const QByteArray frame = EncodeRecord(kind, value);
    // Fed in two pieces, as a pipe may give it.
    reader.Feed(frame.constData(), 3);
    // Three bytes do not even complete the four-byte length in front of the payload, so the reader
    // must hold them and report no record yet.
    EXPECT_FALSE(reader.Next());
    reader.Feed(frame.constData() + 3, static_cast<std::size_t>(frame.size() - 3));
    const std::optional<QByteArray> payload = reader.Next();
    T back{};
    // The payload is tested first, so a missing record fails the expectation instead of being
    // dereferenced.
    EXPECT_TRUE(payload && KindOf(*payload) == kind && DecodeRecord(*payload, back));
    EXPECT_FALSE(reader.Next());
    return back;
}

// The parameter marks the diagnosis: the rest is the same in each one made here, so where alone
// shows whether two of them changed places in a list.
Diagnosis FullDiagnosis(std::uint64_t where)
{
    // 0x4F000000 is 2147483648 as a Single: its exponent field is 158, and 158 - 127 gives 2 to
    // the 31st. The fields need not describe a real failure, only differ from an empty one.
    Diagnosis d{"CheckDoubleOverflowLow", {1, 3}, InputType::Single, "0x4F000000", "2147483648", "raise", "-2147483648", 41,
        "every correct routine fails here", "saturate+refuses-min", where};
    return d;
}

void ExpectSame(const Diagnosis& a, const Diagnosis& b)
{
    // Compares the fields through tuples of references. A field added to Diagnosis is not compared
    // until it is named in both.
    EXPECT_EQ(std::tie(a.check, a.setting, a.type, a.inputBits, a.input, a.expected, a.got, a.passedBefore, a.byDesign, a.contract, a.where),
        std::tie(b.check, b.setting, b.type, b.inputBits, b.input, b.expected, b.got, b.passedBefore, b.byDesign, b.contract, b.where));
}

void ExpectSame(const SuiteRecord& a, const SuiteRecord& b)
{
    EXPECT_EQ(a.valuesChecked, b.valuesChecked);
    EXPECT_EQ(a.notes, b.notes);
    // ASSERT_EQ leaves this helper when just one side has a failure, so the dereferences below are
    // reached only with both present. The calling test itself goes on.
    ASSERT_EQ(a.failure.has_value(), b.failure.has_value());
    if (a.failure)
        ExpectSame(*a.failure, *b.failure);
}

TEST(JudgeProtocol, TheJobReadsBackFieldByField)
{
    // A field left at the default of a new JudgeJob would read back equal even if it were never
    // sent, so a field added to the job needs a value here that differs from its default, and a
    // comparison below.
    JudgeJob job;
    job.kind = JobKind::Wide;
    job.start.selection = {0, 3};
    job.start.word = 0x1372;
    job.start.mxcsr = 0x9FC0;
    job.start.routines = {{"trunc", InputType::Single, "/tmp/p/given-0.so", "_Z5truncf", "my file.c", *ParseContract("wrap+refuses-min")},
        {"b", InputType::Extended, "/o.so", "b", "b.s", *ParseContract("0x7fffffff/-1/any")}};
    job.start.active = {"x", "y", "trunc"};
    job.type = InputType::Single;
    job.check = "CheckSingleGrowth";
    job.keepRecord = false;
    job.kernel = "TimeSingle";
    job.wideMode = "sample";
    // The explicit length keeps the zero byte and the x behind it: "single 30" is 9 characters,
    // and with those two it is 11. Built from the literal alone, the string would end at the zero
    // and not test that text travels by its length.
    job.request.value = std::string("single 30\0x", 11);
    job.request.settings = {5, 99, 3, 7, 1234, "double", true, WideShard{2, 3}, RefusalJudging::Sampled};
    job.request.everyCandidateOf = InputType::Single;
    job.options.settings = {{1, 2}, {2, 1}};
    job.options.threads = 9;
    job.options.maxDisagreements = 77;
    job.options.keepEvery = true;
    job.options.baseWord = 0x133F;
    job.options.mxcsr = 0x1FBF;
    job.options.partBegin = 1 << 16;
    job.options.partEnd = 3 << 16;
    job.options.refusals = RefusalJudging::Sampled;
    job.candidates = std::vector<std::string>{"trunc", "other"};
    // The exponent field 0x401E is 31 above the bias and the last significand bit is set, which
    // makes the value -(2^31 + 2^-32). That needs all 64 significand bits, so a passage through
    // double, with its 53, would lose the final bit and be noticed.
    job.extended = MakeExtended(0xC01E, 0x8000000000000001);
    job.input = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    job.noReturnMilliseconds = 321;
    // 5 << 30 is 5368709120, more than 32 bits hold, so a limit sent in a narrower field would
    // come back changed.
    job.memoryLimit = 5ull << 30;
    job.settingPauses = false;

    JudgeJob back;
    ASSERT_TRUE(DecodeJob(EncodeJob(job), back));
    EXPECT_EQ(back.kind, job.kind);
    EXPECT_EQ(back.start.selection, job.start.selection);
    EXPECT_EQ(back.start.word, job.start.word);
    EXPECT_EQ(back.start.mxcsr, job.start.mxcsr);
    // Stops the test before the loop indexes routines that did not arrive. Two routines are sent
    // so that the second is read properly only if the first was consumed to its exact end.
    ASSERT_EQ(back.start.routines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const JudgedRoutine& a = job.start.routines[i];
        const JudgedRoutine& b = back.start.routines[i];
        EXPECT_EQ(std::tie(a.name, a.type, a.object, a.symbol, a.file), std::tie(b.name, b.type, b.object, b.symbol, b.file));
        EXPECT_EQ(a.contract, b.contract);
    }
    EXPECT_EQ(back.start.active, job.start.active);
    EXPECT_EQ(back.type, job.type);
    EXPECT_EQ(back.check, job.check);
    EXPECT_EQ(back.keepRecord, job.keepRecord);
    EXPECT_EQ(back.kernel, job.kernel);
    EXPECT_EQ(back.wideMode, job.wideMode);
    EXPECT_EQ(back.request.value, job.request.value);
    const WideRunSettings& s = back.request.settings;
    const WideRunSettings& t = job.request.settings;
    EXPECT_EQ(std::tie(s.first, s.last, s.threads, s.maxDisagreements, s.seed, s.vectorType, s.keepEvery, s.refusals),
        std::tie(t.first, t.last, t.threads, t.maxDisagreements, t.seed, t.vectorType, t.keepEvery, t.refusals));
    // The shard is optional and is dereferenced on the next line, so its absence has to end the
    // test here.
    ASSERT_TRUE(s.shard);
    EXPECT_EQ(std::tie(s.shard->index, s.shard->count), std::tie(t.shard->index, t.shard->count));
    EXPECT_EQ(back.request.everyCandidateOf, job.request.everyCandidateOf);
    const WideOptions& o = back.options;
    const WideOptions& p = job.options;
    EXPECT_EQ(std::tie(o.settings, o.threads, o.maxDisagreements, o.keepEvery, o.baseWord, o.mxcsr, o.partBegin, o.partEnd, o.refusals),
        std::tie(p.settings, p.threads, p.maxDisagreements, p.keepEvery, p.baseWord, p.mxcsr, p.partBegin, p.partEnd, p.refusals));
    EXPECT_EQ(back.candidates, job.candidates);
    EXPECT_EQ(back.extended, job.extended);
    EXPECT_EQ(back.input, job.input);
    EXPECT_EQ(back.noReturnMilliseconds, job.noReturnMilliseconds);
    EXPECT_EQ(back.memoryLimit, job.memoryLimit);
    EXPECT_EQ(back.settingPauses, job.settingPauses);
}

TEST(JudgeProtocol, EveryContractPresetAndAMinimumRefusalTravelByName)
{
    std::vector<std::string> names;
    // Taking the names from the table brings a preset added later into the test without a change
    // here.
    for (const ContractPreset& preset : ContractPresets())
        names.emplace_back(preset.name);
    names.push_back("saturate+refuses-min");
    // Also covers a contract given as three separate answers joined by slashes, with the refusal
    // of the minimum added to it.
    names.push_back("raise/0x80000000/wrap+refuses-min");
    for (const std::string& name : names) {
        JudgeJob job;
        job.start.routines = {{"r", InputType::Double, "o", "s", "f", *ParseContract(name)}};
        JudgeJob back;
        ASSERT_TRUE(DecodeJob(EncodeJob(job), back)) << name;
        // at() throws if the routine did not arrive, which fails the test, where an index past the
        // end would be undefined.
        EXPECT_EQ(back.start.routines.at(0).contract, job.start.routines[0].contract) << name;
    }
}

TEST(JudgeProtocol, TheFinalRecordReadsBackFieldByField)
{
    FinalRecord final;
    final.passed = true;
    // Larger than 4294967295, so it comes back whole only from a 64-bit field.
    final.record.valuesChecked = 123456789012;
    final.record.notes = {"stopped under Single/rmUp after 5 values", "second"};
    final.record.failure = FullDiagnosis(0);
    final.kernel = {1.5, 0.05, 0.04, 480000000, {-7, 7}};
    ValidationResult result;
    result.mode = ValidationMode::Sample;
    result.candidate = "trunc";
    result.type = InputType::Double;
    result.setting = {2, 3};
    result.settingNames = {"Extended", "rmTruncate"};
    result.outcome = Outcome::FailedByDesign;
    result.valuesChecked = 1000;
    result.failure = FullDiagnosis(1);
    result.seconds = 2.25;
    result.contract = "indefinite";
    result.contractRaises = false;
    result.refused = 11;
    result.answeredByContract = 12;
    result.refusalsByDesign = 13;
    result.faultPathsConfirmed = 14;
    result.disagreements = 15;
    // The numbers 16, 17 and 18 tell the entries of the two lists apart, so a swap within first,
    // or between first and every, shows in the comparison of where.
    result.first = {FullDiagnosis(16), FullDiagnosis(17)};
    result.every = {FullDiagnosis(18)};
    result.stoppedAtMaximum = true;
    result.error = "the run went wrong";
    // The result holds a pointer to the mode, and the test compares that pointer. The decoder
    // therefore has to find the entry in the table again, since an address means nothing in
    // another process.
    const WideMode& mode = WideModes().back();
    result.wide = {&mode, 19, 20, 21, 22, 23, "vectors.txt", 24, 25, "sha256:0123", 2, 3, 26, 27, RefusalJudging::Sampled};
    // The same result goes in twice and the second copy is the one examined: a field read too
    // short or too long in the first would shift everything behind it.
    final.results = {result, result};
    final.info = result.wide;
    final.value = -2147483647;
    // The reference -5000000000 lies below the 32-bit minimum and so needs the wider type. The
    // last member is a pointer; it is null here and left out of the comparison below.
    final.judged.expected = {std::nullopt, RefusedBy::Beyond32Bits, -5000000000, PromiseRule::Value, 42, nullptr};
    final.judged.verdict = Verdict::AsContracted;
    final.judged.got = "42";
    final.judged.flags = 0x21;

    const FinalRecord back = RoundTrip(RecordKind::Final, final);
    EXPECT_EQ(back.passed, final.passed);
    ExpectSame(back.record, final.record);
    EXPECT_EQ(std::tie(back.kernel.score, back.kernel.seconds, back.kernel.cpuSeconds, back.kernel.steps),
        std::tie(final.kernel.score, final.kernel.seconds, final.kernel.cpuSeconds, final.kernel.steps));
    EXPECT_EQ(std::tie(back.kernel.results.r1, back.kernel.results.r2), std::tie(final.kernel.results.r1, final.kernel.results.r2));
    ASSERT_EQ(back.results.size(), 2u);
    const ValidationResult& r = back.results[1];
    EXPECT_EQ(std::tie(r.mode, r.candidate, r.type, r.setting, r.outcome, r.valuesChecked, r.seconds, r.contract, r.contractRaises),
        std::tie(result.mode, result.candidate, result.type, result.setting, result.outcome, result.valuesChecked, result.seconds,
            result.contract, result.contractRaises));
    EXPECT_EQ(std::tie(r.settingNames.precision, r.settingNames.rounding), std::tie(result.settingNames.precision, result.settingNames.rounding));
    ASSERT_TRUE(r.failure);
    ExpectSame(*r.failure, *result.failure);
    EXPECT_EQ(std::tie(r.refused, r.answeredByContract, r.refusalsByDesign, r.faultPathsConfirmed, r.disagreements, r.stoppedAtMaximum, r.error),
        std::tie(result.refused, result.answeredByContract, result.refusalsByDesign, result.faultPathsConfirmed, result.disagreements,
            result.stoppedAtMaximum, result.error));
    ASSERT_EQ(r.first.size(), 2u);
    ExpectSame(r.first[1], result.first[1]);
    ASSERT_EQ(r.every.size(), 1u);
    ExpectSame(r.every[0], result.every[0]);
    // The run's description travels in two places, inside each result and in the final record
    // itself, and both must carry every field.
    for (const WideRunInfo* info : {&r.wide, &back.info})
        EXPECT_EQ(std::tie(info->mode, info->first, info->last, info->seed, info->sampleSize, info->edgeValues, info->file, info->threads,
                      info->maxDisagreements, info->fileDigest, info->shard, info->shards, info->shardFirst, info->shardLast, info->refusals),
            std::tie(result.wide.mode, result.wide.first, result.wide.last, result.wide.seed, result.wide.sampleSize, result.wide.edgeValues,
                result.wide.file, result.wide.threads, result.wide.maxDisagreements, result.wide.fileDigest, result.wide.shard,
                result.wide.shards, result.wide.shardFirst, result.wide.shardLast, result.wide.refusals));
    EXPECT_EQ(back.value, final.value);
    const Expectation& e = back.judged.expected;
    const Expectation& f = final.judged.expected;
    EXPECT_EQ(std::tie(e.value, e.refusedBy, e.reference, e.rule, e.promised), std::tie(f.value, f.refusedBy, f.reference, f.rule, f.promised));
    EXPECT_EQ(std::tie(back.judged.verdict, back.judged.got, back.judged.flags), std::tie(final.judged.verdict, final.judged.got, final.judged.flags));
}

// Every field of a timing distinct from the others, so that two swapped fields do not read back.
ClassTiming FullClassTiming(TimingClass timingClass, double base)
{
    // The figures run from base + 1 to base + 14. With base 0.5 they are 1.5 to 14.5 and the calls
    // 1000; with 100.25 they are 101.25 to 114.25 and the calls 1100, so the two classes share no
    // number. All are exact in binary, which lets them be compared for equality.
    return {timingClass, {base + 1, base + 2, {base + 3, base + 4, base + 5, base + 6, base + 7}},
        {base + 8, base + 9, {base + 10, base + 11, base + 12, base + 13, base + 14}}, 1000 + static_cast<std::uint64_t>(base), true};
}

void ExpectSame(const TimingFigure& a, const TimingFigure& b)
{
    EXPECT_EQ(std::tie(a.cycles, a.ns, a.spread.min, a.spread.lowerQuartile, a.spread.median, a.spread.upperQuartile, a.spread.max),
        std::tie(b.cycles, b.ns, b.spread.min, b.spread.lowerQuartile, b.spread.median, b.spread.upperQuartile, b.spread.max));
}

TEST(JudgeProtocol, TheTimingJobAndItsResultReadBackFieldByField)
{
    JudgeJob job;
    job.kind = JobKind::Timing;
    // The seed has its top bit set and distinct halves, so a field that kept only 32 bits could
    // not return it.
    job.timing = {0x137F, 0x9FC0, 0xFEEDFACE12345678, 7, 64, 3};
    JudgeJob jobBack;
    ASSERT_TRUE(DecodeJob(EncodeJob(job), jobBack));
    EXPECT_EQ(jobBack.kind, JobKind::Timing);
    const TimingOptions& o = jobBack.timing;
    EXPECT_EQ(std::tie(o.word, o.mxcsr, o.seed, o.repetitions, o.inputs, o.passes),
        std::tie(job.timing.word, job.timing.mxcsr, job.timing.seed, job.timing.repetitions, job.timing.inputs, job.timing.passes));

    FinalRecord final;
    TimingResult& timing = final.timing;
    timing.candidate = "trunc_cast";
    timing.type = InputType::Single;
    timing.classes = {FullClassTiming(TimingClass::NaN, 0.5), FullClassTiming(TimingClass::Unsupported, 100.25)};
    // FullClassTiming sets the flag to true; clearing it in one class sends both values, and a
    // reader that filled in a constant would be caught.
    timing.classes[0].invalidMasked = false;
    timing.harness = {11.125, 6.0625};
    timing.clock = {3.25, 2.5, 987654321, 31};
    const TimingResult back = RoundTrip(RecordKind::Final, final).timing;
    EXPECT_EQ(std::tie(back.candidate, back.type), std::tie(timing.candidate, timing.type));
    ASSERT_EQ(back.classes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ClassTiming& a = back.classes[i];
        const ClassTiming& b = timing.classes[i];
        EXPECT_EQ(std::tie(a.timingClass, a.calls, a.invalidMasked), std::tie(b.timingClass, b.calls, b.invalidMasked));
        ExpectSame(a.latency, b.latency);
        ExpectSame(a.throughput, b.throughput);
    }
    EXPECT_EQ(std::tie(back.harness.latencyCycles, back.harness.throughputCycles), std::tie(timing.harness.latencyCycles, timing.harness.throughputCycles));
    EXPECT_EQ(std::tie(back.clock.cyclesPerNs, back.clock.ticksPerNs, back.clock.seed, back.clock.repetitions),
        std::tie(timing.clock.cyclesPerNs, timing.clock.ticksPerNs, timing.clock.seed, timing.clock.repetitions));
}

TEST(JudgeProtocol, TheErrorRecordAndTheEventsReadBack)
{
    ErrorRecord error{ErrorRecord::Kind::Threw, "boom", "std::runtime_error", 7, {}};
    // The error record carries the suite's record too, so what was checked before the error is not
    // lost with the child.
    error.record.valuesChecked = 3;
    error.record.failure = FullDiagnosis(2);
    const ErrorRecord back = RoundTrip(RecordKind::Error, error);
    EXPECT_EQ(std::tie(back.kind, back.message, back.thrownType, back.slot), std::tie(error.kind, error.message, error.thrownType, error.slot));
    ExpectSame(back.record, error.record);

    const ProgressEvent event{ProgressEvent::Kind::InputsChecked, "trunc", "Double/rmDown", "why", 5, 10, 0.5};
    const ProgressEvent event2 = RoundTrip(RecordKind::Progress, event);
    EXPECT_EQ(std::tie(event2.kind, event2.candidate, event2.detail, event2.diagnosis, event2.done, event2.total, event2.seconds),
        std::tie(event.kind, event.candidate, event.detail, event.diagnosis, event.done, event.total, event.seconds));
    EXPECT_EQ(RoundTrip(RecordKind::Select, Setting{1, 2}), (Setting{1, 2}));
    // The smallest 32-bit integer is written as a subtraction because 2147483648 alone does not
    // fit an int, and the minus sign would be applied only afterwards.
    EXPECT_EQ(RoundTrip(RecordKind::ProbeResult, std::int32_t{-2147483647 - 1}), -2147483647 - 1);
    EXPECT_EQ(RoundTrip(RecordKind::ShowResult, QString("-7 div 7")), QString("-7 div 7"));
    EXPECT_EQ(RoundTrip(RecordKind::Announce, std::string("Sample of 30")), "Sample of 30");
}

TEST(JudgeProtocol, ABrokenStreamIsNoRecord)
{
    FrameReader oversized;
    // Four bytes of length and one of payload. In either byte order the length comes to at least
    // 2147483647, far more than a record may have.
    const char huge[] = {'\xFF', '\xFF', '\xFF', '\x7F', 0};
    oversized.Feed(huge, sizeof huge);
    EXPECT_FALSE(oversized.Next());
    // Next() also returns nothing while a frame is incomplete, so Broken() is what tells a stream
    // that can never go on from one that needs more bytes.
    EXPECT_TRUE(oversized.Broken());

    // A record cut short, or with bytes after its fields, does not read as one.
    QByteArray payload = EncodeRecord(RecordKind::Error, ErrorRecord{}).mid(4);
    ErrorRecord error;
    // Both directions matter: the decoder must notice missing bytes, and it must also refuse a
    // payload that is not used up, which would mean that writer and reader disagree on the fields.
    EXPECT_FALSE(DecodeRecord(payload.left(payload.size() - 1), error));
    EXPECT_FALSE(DecodeRecord(payload + 'x', error));
    // A count larger than the bytes behind it is refused before anything is made of it.
    FinalRecord final;
    final.record.notes = {"one"};
    QByteArray lying = EncodeRecord(RecordKind::Final, final).mid(4);
    // The kind, passed, valuesChecked, then the notes' count (big-endian, as QDataStream writes it).
    ASSERT_EQ(lying[17], 1);
    // The kind and passed take one byte each and valuesChecked eight, so the count fills bytes 10
    // to 17 and its last byte is the 1 checked above. Setting byte 12 adds 2 to the 40th, which
    // makes it 1099511627777 notes with only one behind it. A decoder that reserved space first
    // would try to allocate for all of them.
    lying[12] = 1;
    EXPECT_FALSE(DecodeRecord(lying, final));
}

} // namespace
