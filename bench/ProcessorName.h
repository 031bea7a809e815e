#pragma once

#include <string>

namespace trunc32 {

// "<brand string> (family 6, model 85)", as /proc/cpuinfo gives them, to print beside a program's
// figures: timings only compare on the same family and model.
std::string ProcessorText();

} // namespace trunc32
