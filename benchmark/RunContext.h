#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "fpcontrol/ProcessorInfo.h"
#include "report/Processors.h"
#include "report/SettingNames.h"

namespace trunc32 {

// Where and how a run was made: the machine, the build and the setting, for the reporters.

struct CacheInfo {
    QString type;          // "Data", "Instruction", "Unified"
    int level = 0;
    long long size = 0;    // bytes
    int numSharing = 0;    // processors sharing it
};

struct RunContext {
    QString date;                  // local, ISO 8601 with its offset
    QString hostName;
    QString executable;
    int numCpus = 0;               // processors this process may run on
    std::optional<int> pinnedCpu;  // none: not pinned
    ProcessorInfo processor;
    std::vector<CacheInfo> caches;
    std::array<double, 3> loadAverage{};
    QString kernel;                // uname's release and version
    QString compiler;
    QString buildType;
    QString version;
    SettingNames setting;
    bool pauses = false;
};

// The context now, for a run pinned to pinnedCpu (or not) with or without pauses.

RunContext GatherContext(const QString& executable, std::optional<int> pinnedCpu, bool pauses);

// The tool's version, from the build.
const char* ToolVersion();

} // namespace trunc32
