#pragma once

namespace trunc32 {

// The two clocks read around the sweeps beside the score's time of day: seconds on the
// monotonic clock, and the processor time the calling thread has used.
double MonotonicSeconds();
double ThreadCpuSeconds();

} // namespace trunc32
