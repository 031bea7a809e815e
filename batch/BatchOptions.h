#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The batch runner's command line: selections and commands, run in the order given.
struct BatchStep {
    enum class Kind { Precision, Round, Extended, Double, Single, Validate, Benchmark, BenchRtl, Develop, Clear };
    Kind kind;
    std::string value;   // the item, target or number the option names; empty for --clear
};

struct BatchOptions {
    enum class Info { None, Help, Version, List };
    std::vector<BatchStep> steps;
    int repeat = 1;
    bool noPause = false;
    bool quiet = false;
    std::optional<std::string> output;
    Info info = Info::None;
};

// Bad usage, with a message that names the bad word and the accepted ones.
struct UsageError {
    std::string message;
};

std::variant<BatchOptions, UsageError> ParseBatchOptions(const std::vector<std::string>& arguments);

std::string BatchUsage();
