/*
 * Turns jobs and records into length-prefixed frames and back. Encode runs a writing Archive over
 * a struct's Fields list, and Framed puts the length and kind in front. On the way back
 * FrameReader cuts whole payloads out of the incoming bytes, and Decode runs a reading Archive
 * over the same list. Archive::One chooses a wire form by type and calls itself for elements and
 * nested structs. Errors are kept in the QDataStream's status, which Decode checks once at the
 * end, so a target may be partly filled when decoding returns false.
 */
#include "judge/JudgeProtocol.h"

#include <QDataStream>
#include <QIODevice>

#include <concepts>
#include <type_traits>

namespace trunc32 {

namespace {

// Reads or writes every field handed to it, by the same call: Fields(archive, x) below lists a
// struct's fields once for both directions. Writing takes the struct by a non-const reference
// (see Encode) and never changes it.
template <bool Reading> class Archive {
public:
    explicit Archive(QDataStream& stream) : stream_(stream) {}

    // The comma fold runs left to right, so the order of a field list is the order on the wire.
    template <class... T> void operator()(T&... values) { (One(values), ...); }
    // QDataStream keeps its first error until it is reset, so a failure anywhere in a nested read
    // still shows here at the end.
    bool Good() const { return stream_.status() == QDataStream::Ok; }

private:
    template <class T> void One(T& value);
    template <class Wire, class T> void Cast(T& value)
    {
        // Wire fixes the width on the stream whatever the width of T: an std::int32_t travels as a
        // qint64 in 8 bytes and is narrowed again on reading.
        if constexpr (Reading) {
            Wire wire{};
            stream_ >> wire;
            value = static_cast<T>(wire);
        } else {
            stream_ << static_cast<Wire>(value);
        }
    }
    // A count read back is believed only as far as the bytes left could hold it.
    bool Plausible(quint64 count)
    {
        // This works because each element takes at least one byte. With 24 bytes left, a count of
        // 3 doubles passes, while a count of 1000 marks the stream corrupt before the vector is
        // resized, and Decode then returns false.
        const bool plausible = count <= static_cast<quint64>(stream_.device()->bytesAvailable());
        if (!plausible)
            stream_.setStatus(QDataStream::ReadCorruptData);
        return plausible;
    }

    QDataStream& stream_;
};

// These traits let One recognise a container by its shape and hand its elements back to One, so
// nesting such as an optional vector of strings needs no code of its own.
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};

// The field lists.

template <class A> void Fields(A& a, Setting& x) { a(x.precision, x.rounding); }
template <class A> void Fields(A& a, Extended& x) { a(x.significand, x.signExponent); }
template <class A> void Fields(A& a, JudgedRoutine& x) { a(x.name, x.type, x.object, x.symbol, x.file, x.contract); }
template <class A> void Fields(A& a, JudgeStart& x) { a(x.selection, x.word, x.mxcsr, x.routines, x.active); }
// A contract by its outcomes, not its name: a preset of the parent's table may be none of the child's.
template <class A> void Fields(A& a, Promise& x) { a(x.rule, x.value); }
template <class A> void Fields(A& a, Contract& x) { a(x.name, x.positiveOverflow, x.negativeOverflow, x.notANumber, x.refusesMinimum); }
template <class A> void Fields(A& a, WideShard& x) { a(x.index, x.count); }
template <class A> void Fields(A& a, WideRunSettings& x)
{
    a(x.first, x.last, x.threads, x.maxDisagreements, x.seed, x.vectorType, x.keepEvery, x.shard, x.refusals);
}
template <class A> void Fields(A& a, WideRequest& x) { a(x.value, x.settings, x.everyCandidateOf); }
template <class A> void Fields(A& a, WideOptions& x)
{
    a(x.settings, x.threads, x.baseWord, x.mxcsr, x.maxDisagreements, x.keepEvery, x.partBegin, x.partEnd, x.refusals);
}
// A member added to JudgeJob but not listed here still compiles; it then reaches the judge with
// its default value, because DecodeJob fills a freshly made job. The same holds for the other
// lists.
template <class A> void Fields(A& a, JudgeJob& x)
{
    a(x.kind, x.start, x.type, x.check, x.keepRecord, x.kernel, x.wideMode, x.request, x.options, x.candidates, x.extended, x.input,
        x.timing, x.noReturnMilliseconds, x.memoryLimit, x.settingPauses);
}
template <class A> void Fields(A& a, ProgressEvent& x) { a(x.kind, x.candidate, x.detail, x.diagnosis, x.done, x.total, x.seconds); }
template <class A> void Fields(A& a, SettingNames& x) { a(x.precision, x.rounding); }
template <class A> void Fields(A& a, Diagnosis& x)
{
    a(x.check, x.setting, x.type, x.inputBits, x.input, x.expected, x.got, x.passedBefore, x.byDesign, x.contract, x.where);
}
template <class A> void Fields(A& a, WideRunInfo& x)
{
    a(x.mode, x.first, x.last, x.seed, x.sampleSize, x.edgeValues, x.file, x.threads, x.maxDisagreements, x.fileDigest, x.shard,
        x.shards, x.shardFirst, x.shardLast, x.refusals);
}
template <class A> void Fields(A& a, ValidationResult& x)
{
    a(x.mode, x.candidate, x.type, x.setting, x.settingNames, x.outcome, x.valuesChecked, x.failure, x.seconds, x.contract,
        x.contractRaises, x.refused, x.answeredByContract, x.refusalsByDesign, x.faultPathsConfirmed, x.disagreements, x.first,
        x.every, x.stoppedAtMaximum, x.error, x.wide);
}
template <class A> void Fields(A& a, SweepResults& x) { a(x.r1, x.r2); }
template <class A> void Fields(A& a, KernelRun& x) { a(x.score, x.seconds, x.cpuSeconds, x.steps, x.results); }
template <class A> void Fields(A& a, SuiteRecord& x) { a(x.valuesChecked, x.notes, x.failure); }
template <class A> void Fields(A& a, Expectation& x) { a(x.value, x.refusedBy, x.reference, x.rule, x.promised); }
template <class A> void Fields(A& a, JudgedInput& x) { a(x.expected, x.verdict, x.got, x.flags); }
template <class A> void Fields(A& a, TimingOptions& x) { a(x.word, x.mxcsr, x.seed, x.repetitions, x.inputs, x.passes); }
template <class A> void Fields(A& a, Quartiles& x) { a(x.min, x.lowerQuartile, x.median, x.upperQuartile, x.max); }
template <class A> void Fields(A& a, TimingFigure& x) { a(x.cycles, x.ns, x.spread); }
template <class A> void Fields(A& a, ClassTiming& x) { a(x.timingClass, x.latency, x.throughput, x.calls, x.invalidMasked); }
template <class A> void Fields(A& a, HarnessCost& x) { a(x.latencyCycles, x.throughputCycles); }
template <class A> void Fields(A& a, TimingClock& x) { a(x.cyclesPerNs, x.ticksPerNs, x.seed, x.repetitions); }
template <class A> void Fields(A& a, TimingResult& x) { a(x.candidate, x.type, x.classes, x.harness, x.clock); }
template <class A> void Fields(A& a, FinalRecord& x) { a(x.passed, x.record, x.kernel, x.results, x.info, x.value, x.judged, x.timing); }
template <class A> void Fields(A& a, ErrorRecord& x) { a(x.kind, x.message, x.thrownType, x.slot, x.record); }

// The order of the tests matters: bool is also an unsigned integral type, so it is caught first
// and takes one byte, not eight. A type that matches no branch is taken for a struct, and fails to
// compile if it has no Fields overload.
template <bool Reading> template <class T> void Archive<Reading>::One(T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        Cast<bool>(value);
    } else if constexpr (std::is_enum_v<T>) {
        Cast<qint64>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        Cast<double>(value);
    } else if constexpr (std::signed_integral<T>) {
        Cast<qint64>(value);
    } else if constexpr (std::unsigned_integral<T>) {
        Cast<quint64>(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        if constexpr (Reading)
            stream_ >> value;
        else
            stream_ << value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Sent as raw bytes behind a 4-byte length, with no change of encoding, and zero bytes
        // inside survive: "abc" takes 7 bytes.
        QByteArray bytes;
        if constexpr (Reading) {
            stream_ >> bytes;
            value = bytes.toStdString();
        } else {
            stream_ << QByteArray::fromStdString(value);
        }
    } else if constexpr (std::is_same_v<T, const WideMode*>) {
        // By its name, in the table in force.
        std::string name = value ? std::string(value->name) : std::string();
        One(name);
        if constexpr (Reading) {
            // A pointer has no meaning in the other process, hence the lookup by name. A name that
            // the reader's table lacks gives null and leaves the stream's status as it was.
            value = nullptr;
            for (const WideMode& mode : WideModes())
                if (mode.name == name)
                    value = &mode;
        }
    } else if constexpr (IsOptional<T>::value) {
        // One presence byte comes first, which keeps "no list" apart from "an empty list": for
        // JudgeJob's candidates the former takes 1 byte, the latter 1 + 8 for a zero count.
        bool present = value.has_value();
        One(present);
        if constexpr (Reading) {
            value.reset();
            // A failed read of the flag must not create a value, so the status is checked as well.
            if (present && Good())
                One(value.emplace());
        } else if (present) {
            One(*value);
        }
    } else if constexpr (IsVector<T>::value) {
        quint64 count = value.size();
        One(count);
        if constexpr (Reading) {
            value.clear();
            if (Good() && Plausible(count)) {
                // Elements are made first and then read in place; once the stream fails, the rest
                // keep their initial values.
                value.resize(count);
                for (auto& element : value)
                    if (Good())
                        One(element);
            }
        } else {
            for (auto& element : value)
                One(element);
        }
    } else if constexpr (IsArray<T>::value) {
        // No count is written, since the length is part of the type. Each element still takes its
        // full wire width, so the 16 bytes of JudgeJob's input take 128.
        for (auto& element : value)
            One(element);
    } else {
        Fields(*this, value);
    }
}

QByteArray Framed(RecordKind kind, const QByteArray& fields)
{
    QByteArray frame;
    // The length covers the kind byte too, so it is at least 1. An std::int32_t record has 8 bytes
    // of fields, a length of 9 and a frame of 13 bytes.
    const auto size = static_cast<std::uint32_t>(fields.size() + 1);
    for (int shift = 0; shift < 32; shift += 8)
        frame.append(static_cast<char>((size >> shift) & 0xFF));
    frame.append(static_cast<char>(kind));
    frame.append(fields);
    return frame;
}

template <class T> QByteArray Encode(RecordKind kind, const T& value)
{
    QByteArray fields;
    QDataStream stream(&fields, QIODevice::WriteOnly);
    Archive<false> archive(stream);
    archive(const_cast<T&>(value));
    return Framed(kind, fields);
}

template <class T> bool Decode(const QByteArray& fields, T& value)
{
    QDataStream stream(fields);
    Archive<true> archive(stream);
    archive(value);
    // Bytes left over count as failure too, which catches a reader whose field list is shorter
    // than the writer's.
    return archive.Good() && stream.atEnd();
}

} // namespace

template <class T> QByteArray EncodeRecord(RecordKind kind, const T& value) { return Encode(kind, value); }

// Drops the kind byte without looking at it; the caller picks T from KindOf beforehand.
template <class T> bool DecodeRecord(const QByteArray& payload, T& value) { return Decode(payload.mid(1), value); }

#define TRUNC32_RECORD(T) \
    template QByteArray EncodeRecord<T>(RecordKind, const T&); \
    template bool DecodeRecord<T>(const QByteArray&, T&);
// The templates are defined only in this source file, so each record type used elsewhere needs a
// line here, or the program will not link. JudgeJob needs none, as EncodeJob and DecodeJob use it
// here.
TRUNC32_RECORD(ProgressEvent)
TRUNC32_RECORD(Setting)
TRUNC32_RECORD(std::int32_t)
TRUNC32_RECORD(QString)
TRUNC32_RECORD(std::string)
TRUNC32_RECORD(FinalRecord)
TRUNC32_RECORD(ErrorRecord)
#undef TRUNC32_RECORD

QByteArray EncodeJob(const JudgeJob& job) { return Encode(RecordKind::Final, job); }

// The kind that EncodeJob writes is only a filler and is not checked here. A second whole frame
// behind the first makes the job invalid.
bool DecodeJob(const QByteArray& frame, JudgeJob& job)
{
    FrameReader reader;
    reader.Feed(frame.constData(), static_cast<std::size_t>(frame.size()));
    const std::optional<QByteArray> payload = reader.Next();
    return payload && DecodeRecord(*payload, job) && !reader.Next();
}

std::optional<RecordKind> KindOf(const QByteArray& payload)
{
    // Relies on Error being the last enumerator. The cast to unsigned makes a byte of 0xFF compare
    // as 255 and be refused, where a signed char would give -1 and pass.
    if (payload.isEmpty() || static_cast<std::uint8_t>(payload[0]) > static_cast<std::uint8_t>(RecordKind::Error))
        return std::nullopt;
    return static_cast<RecordKind>(payload[0]);
}

std::optional<QByteArray> FrameReader::Next()
{
    // Fewer than 4 unread bytes cannot hold a length yet; nothing is consumed, so the call can be
    // repeated after the next Feed.
    if (broken_ || buffer_.size() - at_ < 4)
        return std::nullopt;
    std::uint32_t size = 0;
    // Each byte goes through uint8_t first, since a signed char of 0x80 or more would set all the
    // higher bits. The bytes 2C 01 00 00 give 0x2C + (1 << 8) = 300.
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(buffer_[at_ + i])) << (8 * i);
    // Once a length is wrong, the start of the next frame cannot be found, so the reader stays
    // broken for good.
    if (size == 0 || size > MaximumPayload) {
        broken_ = true;
        return std::nullopt;
    }
    if (buffer_.size() - at_ - 4 < static_cast<qsizetype>(size))
        return std::nullopt;
    QByteArray payload = buffer_.mid(at_ + 4, size);
    at_ += 4 + static_cast<qsizetype>(size);
    // Read bytes are dropped only when the buffer is used up or more than 1 MiB of it has been
    // read, which avoids moving the rest for every small frame. With three 20-byte frames at_ goes
    // to 20, 40 and 60, then back to 0.
    if (at_ > (1 << 20) || at_ == buffer_.size()) {
        buffer_.remove(0, at_);
        at_ = 0;
    }
    return payload;
}

} // namespace trunc32
