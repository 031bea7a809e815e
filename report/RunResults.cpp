/*
 * Hands benchmark and validation results to whichever sink is in place, and names the precision
 * and rounding set in the x87 control word. Each accessor returns one seam shared by the whole
 * process. The matching report function looks up the seam's current target at the time of the
 * call, so a result reported while none is set is dropped.
 */
#include "RunResults.h"

#include "ControlWord.h"
#include "Selections.h"

namespace {

template <std::size_t N> QString ItemNamed(const std::array<ControlFieldItem, N>& items, std::uint16_t value, const char* field)
{
    for (const ControlFieldItem& item : items)
        if (item.value == value)
            return QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size()));
    return QString::fromLatin1(field) + QString::number(value);
}

} // namespace

Seam<void(const BenchmarkResult&)>& BenchmarkResultSink()
{
    static Seam<void(const BenchmarkResult&)> sink;
    return sink;
}

Seam<void(const ValidationResult&)>& ValidationResultSink()
{
    static Seam<void(const ValidationResult&)> sink;
    return sink;
}

Seam<void(const FailedBenchmarkRun&)>& FailedBenchmarkSink()
{
    static Seam<void(const FailedBenchmarkRun&)> sink;
    return sink;
}

void ReportFailedBenchmark(const FailedBenchmarkRun& run)
{
    if (const auto& sink = FailedBenchmarkSink().Current())
        sink(run);
}

void ReportBenchmarkResult(const BenchmarkResult& result)
{
    if (const auto& sink = BenchmarkResultSink().Current())
        sink(result);
}

void ReportValidationResult(const ValidationResult& result)
{
    if (const auto& sink = ValidationResultSink().Current())
        sink(result);
}

SettingNames SettingInForce()
{
    const std::uint16_t word = Get8087CW();
    // Bits 8 and 9 hold the precision, bits 10 and 11 the rounding: 0x027F gives 2 and 0.
    return {ItemNamed(PrecisionItems, (word >> 8) & 3, "PC"), ItemNamed(RoundingItems, (word >> 10) & 3, "RC")};
}
