#pragma once

namespace trunc32 {

// The processors this process may run on: its affinity mask, as taskset narrows it; at least 1.
// The default thread count and the run's context both take it.
unsigned UsableProcessors();

} // namespace trunc32
