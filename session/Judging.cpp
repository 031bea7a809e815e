#include "session/Judging.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

#include "candidates/ShownBytes.h"
#include "fpcontrol/ControlWord.h"
#include "report/SettingNames.h"

namespace trunc32 {

const Candidate* LoadedCandidate(const AnyRoutine& routine)
{
    const Candidate* candidate = RegisteredCandidate(routine);
    return candidate && candidate->Judged() ? candidate : nullptr;
}

const Candidate* LoadedInCell(const RoutineCells& cells, InputType type)
{
    return WithValueType(type, [&]<class T>() { return LoadedCandidate(AnyRoutine(*cells.Of<T>())); });
}

JudgedRoutine JudgedRoutineOf(const Candidate& candidate)
{
    return {candidate.name, TypeOf(candidate.routine), candidate.object, candidate.symbol, candidate.file, candidate.contract};
}

JudgeStart StartOfJob(const Setting& selection, const RoutineCells& cells, const std::vector<const Candidate*>& routines)
{
    JudgeStart start;
    start.selection = selection;
    start.word = Default8087CW;
    start.mxcsr = _mm_getcsr();
    for (const Candidate* routine : routines)
        start.routines.push_back(JudgedRoutineOf(*routine));
    // A judged routine the job does not load is left to the child's own first candidate.
    for (InputType type : InputTypes)
        WithValueType(type, [&]<class T>() {
            const Candidate* active = RegisteredCandidate(AnyRoutine(*cells.Of<T>()));
            if (active && (!active->Judged() || std::ranges::find(routines, active) != routines.end()))
                start.active[static_cast<std::size_t>(type)] = active->name;
        });
    return start;
}

Diagnosis DiagnosisOf(const JudgeVerdict& verdict, const Setting& setting, const std::string& contract)
{
    Diagnosis diagnosis;
    diagnosis.check = verdict.during;
    diagnosis.setting = setting;
    diagnosis.type = verdict.type.value_or(InputType::Extended);
    diagnosis.inputBits = verdict.inputBits;
    diagnosis.input = verdict.input;
    diagnosis.expected = "a return";
    diagnosis.got = verdict.cause;
    if (verdict.callsBefore != 0)
        diagnosis.passedBefore = verdict.callsBefore;
    diagnosis.contract = contract;
    return diagnosis;
}

ValidationResult FailedWideRun(const WideMode& mode, const Candidate& candidate, const Setting& setting, const RoutineFailed& failure)
{
    ValidationResult result;
    result.mode = mode.mode;
    result.candidate = candidate.name;
    result.type = TypeOf(candidate.routine);
    result.setting = setting;
    result.settingNames = SettingNamesOf(setting);
    result.outcome = Outcome::Failed;
    result.valuesChecked = failure.Verdict().callsBefore;
    result.contract = candidate.contract.name;
    result.contractRaises = candidate.contract.RaisesOnEvery();
    result.failure = DiagnosisOf(failure.Verdict(), setting, candidate.contract.name);
    result.error = failure.what();
    return result;
}

template <class T> JudgedInput JudgeInCell(const RoutineCells& cells, const Setting& selection, const T& x, const Contract& contract)
{
    const Candidate* loaded = LoadedInCell(cells, InputTypeRow<T>::Type);
    if (!loaded)
        return JudgeInput<T>(*cells.Of<T>(), x, contract, Default8087CW);
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &x, std::min(sizeof x, bytes.size()));
    JudgeEvents events;
    events.output = ShowRoutineOutput;
    JudgedInput judged = JudgeOneInput(StartOfJob(selection, cells, {loaded}), InputTypeRow<T>::Type, bytes, events);
    // The expectation names the caller's contract, which outlives the job's start.
    judged.expected.contract = &contract;
    return judged;
}

template JudgedInput JudgeInCell<Extended>(const RoutineCells&, const Setting&, const Extended&, const Contract&);
template JudgedInput JudgeInCell<double>(const RoutineCells&, const Setting&, const double&, const Contract&);
template JudgedInput JudgeInCell<float>(const RoutineCells&, const Setting&, const float&, const Contract&);

void ShowRoutineOutput(const std::string& routine, const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        std::cerr << "[" << ShownName(routine) << "] " << ShownName(line) << '\n';
    std::cerr.flush();
}

} // namespace trunc32
