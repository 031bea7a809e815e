#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "tests/support/AllCandidates.h"

namespace trunc32 {

// What Benchmark All runs, from the tests' own list of built-ins; the window's tests read it too.

inline QString Field(const QString& line, int index) { return line.section(u'\t', index, index); }

// The names of the built-ins of a type, or of all, in the tests' own list.
inline QStringList BuiltinNames(std::optional<InputType> type = std::nullopt)
{
    QStringList names;
    for (const CandidateUnderTest& candidate : AllCandidates())
        if (!type || candidate.type == *type)
            names.append(QString::fromStdString(candidate.name));
    return names;
}

// The last built-in of a type in the tests' own list.
inline AnyRoutine LastBuiltin(InputType type)
{
    AnyRoutine last;
    for (const CandidateUnderTest& candidate : AllCandidates())
        if (candidate.type == type)
            last = candidate.routine;
    return last;
}

// The reference and the catalogue of one type, as Benchmark All runs them.
struct TypeGroup {
    QString typeWord;
    QStringList names;
};

inline std::vector<TypeGroup> TypeGroups()
{
    return {{"Extended", QStringList{"TruncExtendedRTL"} + BuiltinNames(InputType::Extended)},
        {"Double", QStringList{"TruncDoubleRTL"} + BuiltinNames(InputType::Double)},
        {"Single", QStringList{"TruncSingleRTL"} + BuiltinNames(InputType::Single)}};
}

} // namespace trunc32
