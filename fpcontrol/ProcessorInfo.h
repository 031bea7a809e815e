#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trunc32 {

// What /proc/cpuinfo says of the first processor: the machine a run's figures belong to.
struct ProcessorInfo {
    std::string vendor;       // "vendor_id": GenuineIntel, AuthenticAMD
    std::string model;        // the brand string ("model name")
    int family = 0;
    int model_number = 0;
    int stepping = 0;
    std::string microcode;
    double mhz = 0;
};

// The first processor's entry of a /proc/cpuinfo text; a field it lacks or cannot read stays as
// ProcessorInfo starts it.
ProcessorInfo ParseCpuInfo(std::string_view text);

// This machine's first processor; none when /proc/cpuinfo cannot be read.
std::optional<ProcessorInfo> ReadProcessorInfo();

} // namespace trunc32
