#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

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

// What /proc/cpuinfo says of the first processor.
struct ProcessorInfo {
    QString model;
    int family = 0;
    int model_number = 0;
    int stepping = 0;
    QString microcode;
    double mhz = 0;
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

// The first processor's entry of a /proc/cpuinfo text.
ProcessorInfo ParseCpuInfo(const QByteArray& text);

// The context now, for a run pinned to pinnedCpu (or not) with or without pauses.

RunContext GatherContext(const QString& executable, std::optional<int> pinnedCpu, bool pauses);

// The tool's version, from the build.
const char* ToolVersion();

} // namespace trunc32
