// One full validation suite per input type, without its sleeps, timed next to the bare conversions
// that suite performs: the same values made the same way, the same reference and candidate calls,
// but no comparison and no check around them. A ratio near 1 means a sweep does nothing but the
// calls and the comparison.

#include "Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <type_traits>

#include "FaultRecovery.h"
#include "MainUnit.h"
#include "Pause.h"
#include "RadioGroup.h"
#include "ReportView.h"
#include "Selections.h"
#include "ValidationKinds.h"

namespace {

constexpr int Runs = 3;   // the fastest run counts

// The bare conversions add up their results, and the sum ends in a volatile, so that the
// compiler leaves none of them out.
volatile std::int64_t convertedSum;

struct Sink {
    std::int64_t sum = 0;
};

template <class T> void Convert(Sink& sink, const T& value)
{
    sink.sum += RtlTrunc(value);
    sink.sum += Invoke(ActiveCandidate<T>(), value);
}

template <class T, class Bound, class Advance> void ConvertSweep(Sink& sink, const T& start, const Bound& bound, Advance advance)
{
    T x = start;
    while (Below(x, bound)) {
        Convert(sink, x);
        T minusX;
        X87<T>::Negate(&minusX, &x);
        Convert(sink, minusX);
        T next;
        advance(&next, &x);
        if (SameBits(next, x))
            break;
        x = next;
    }
}

template <class T, class Bound> void ConvertGrowth(Sink& sink, const T& start, const T& factor, const Bound& bound)
{
    ConvertSweep(sink, start, bound, [&factor](T* next, const T* x) { X87<T>::Mul(next, x, &factor); });
}

template <class T, class Bound> void ConvertSteps(Sink& sink, const float& step, const Bound& bound)
{
    const T zero{};
    ConvertSweep(sink, zero, bound, [&step](T* next, const T* x) { X87<T>::AddSingle(next, x, &step); });
}

template <class T> void ConvertProbe(const ProbeOperands<T>& operands)
{
    T value;
    operands.combine(&value, &operands.base, &operands.operand);
    try {
        Invoke(ActiveCandidate<T>(), value);
    } catch (...) {
    }
}

// The twelve settings applied directly, then the start-up setting again.
void UnderEverySetting(const std::function<void()>& body)
{
    for (std::size_t p = 0; p < PrecisionItems.size(); ++p) {
        ApplyPrecisionSelection(static_cast<int>(p));
        for (std::size_t r = 0; r < RoundingItems.size(); ++r) {
            ApplyRoundingSelection(static_cast<int>(r));
            body();
        }
    }
    ApplyPrecisionSelection(2);
    ApplyRoundingSelection(0);
}

template <class T> std::int64_t ConvertSuite()
{
    using Type = CheckedType<T>;
    Sink sink;
    ConvertGrowth(sink, Type::GrowthStart, Type::GrowthFactor, Type::Top);
    if constexpr (std::is_same_v<T, float>) {
        ConvertSteps<float>(sink, Single100, Single2To24);
        ConvertSteps<float>(sink, Single65, Type::Top);
    } else {
        ConvertSteps<T>(sink, Single100, Type::Top);
    }
    ConvertProbe(Type::AboveRange);
    ConvertProbe(Type::BelowRange);
    UnderEverySetting([&sink] {
        sink.sum += Get8087CW();
        Invoke(ActiveCandidate<T>(), Type::One);
        sink.sum += Get8087CW();
    });
    UnderEverySetting([&sink] { ConvertGrowth(sink, Type::GrowthStart, Type::AllModesFactor, Type::Top); });
    return sink.sum;
}

double FastestSeconds(const std::function<void()>& run)
{
    double fastest = 0;
    for (int i = 0; i < Runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = i == 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
}

struct TypeUnderTest {
    const char* type;
    TRadioGroup* TMainForm::*catalogueGroup;
    int entry;   // the catalogue entry timed
    void (TMainForm::*validate)(QObject*);
    std::int64_t (*convert)();
};

// The GYB entries: they run no FLDCW of their own, whose cost on some processors swings with
// the placement of the calling code and would blur the ratio.
const TypeUnderTest typesUnderTest[] = {
    {"Extended", &TMainForm::FunctionExtendedSelectionRadioGroup, 2, &TMainForm::ValidateExtendedButtonClick, ConvertSuite<Extended>},
    {"Double", &TMainForm::FunctionDoubleSelectionRadioGroup, 3, &TMainForm::ValidateDoubleButtonClick, ConvertSuite<double>},
    {"Single", &TMainForm::FunctionSingleSelectionRadioGroup, 3, &TMainForm::ValidateSingleButtonClick, ConvertSuite<float>},
};

} // namespace

int main(int argc, char** argv)
{
    const auto application = StartApplication(argc, argv, Platform::OffscreenByDefault);
    TMainForm form;
    const auto noPauses = PauseSleep().Replace({});

    std::printf("%-9s %-25s %9s %9s %7s  %s\n", "type", "candidate", "suite s", "bare s", "ratio", "suite");
    for (const TypeUnderTest& t : typesUnderTest) {
        (form.*t.catalogueGroup)->SetItemIndex(t.entry);
        const QString candidate = (form.*t.catalogueGroup)->SelectedText();
        const double suite = FastestSeconds([&] { (form.*t.validate)(nullptr); });
        const QString line = form.ReportRichEdit->Line(form.ReportRichEdit->Count() - 1);
        const double bare = FastestSeconds([&] { convertedSum = t.convert(); });
        std::printf("%-9s %-25s %9.3f %9.3f %7.3f  %s\n", t.type, candidate.toLatin1().constData(), suite, bare, suite / bare,
            line.section(u'\t', 1).toLatin1().constData());
    }
    return 0;
}
