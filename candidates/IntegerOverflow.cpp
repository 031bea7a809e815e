#include "candidates/IntegerOverflow.h"

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

thread_local constinit bool recording = false;
thread_local constinit std::uint64_t noted = 0;

} // namespace

extern "C" std::int32_t Trunc32RaiseIntegerOverflow()
{
    if (!recording)
        throw Exception(IntegerOverflowMessage);
    ++noted;
    return static_cast<std::int32_t>(0x80000000u);
}

RecordIntegerOverflows::RecordIntegerOverflows(bool record) : wasRecording_(recording) { recording = record; }

RecordIntegerOverflows::~RecordIntegerOverflows() { recording = wasRecording_; }

const std::uint64_t* RecordIntegerOverflows::Count() { return &noted; }

} // namespace trunc32
