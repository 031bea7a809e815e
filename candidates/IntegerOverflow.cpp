#include "candidates/IntegerOverflow.h"

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Exception.h"
#include "examples/trunc32.h"
#include "fpcontrol/FaultRecovery.h"

namespace trunc32 {

namespace {

thread_local constinit bool recording = false;
thread_local constinit std::uint64_t noted = 0;

[[noreturn]] void ThrowIntegerOverflow() { throw Exception(IntegerOverflowMessage); }

} // namespace

extern "C" std::int32_t Trunc32RaiseIntegerOverflow()
{
    if (!recording) {
        EndRoutineCall();   // the throw leaves the leaf that made the call
        ThrowIntegerOverflow();
    }
    ++noted;
    return static_cast<std::int32_t>(0x80000000u);
}

// A loaded routine has no call-frame information to throw through: the error is raised from the
// calling leaf's checkpoint instead.
extern "C" std::int32_t trunc32_raise_integer_overflow()
{
    if (!recording) {
        LeaveRoutineCall(ThrowIntegerOverflow);
        ThrowIntegerOverflow();
    }
    ++noted;
    return static_cast<std::int32_t>(0x80000000u);
}

RecordIntegerOverflows::RecordIntegerOverflows(bool record) : wasRecording_(recording) { recording = record; }

RecordIntegerOverflows::~RecordIntegerOverflows() { recording = wasRecording_; }

const std::uint64_t* RecordIntegerOverflows::Count() { return &noted; }

} // namespace trunc32
