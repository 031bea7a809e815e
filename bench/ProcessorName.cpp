/*
 * Joins the processor's model text, family and model number into one printable string.
 */
#include "bench/ProcessorName.h"

#include "fpcontrol/ProcessorInfo.h"

namespace trunc32 {

std::string ProcessorText()
{
    // When nothing could be read, a default ProcessorInfo stands in, so callers still get text.
    const ProcessorInfo processor = ReadProcessorInfo().value_or(ProcessorInfo{});
    return processor.model + " (family " + std::to_string(processor.family) + ", model " + std::to_string(processor.model_number) + ")";
}

} // namespace trunc32
