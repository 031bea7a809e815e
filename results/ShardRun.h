#pragma once

#include <QJsonArray>
#include <QString>

#include <cstdint>

namespace trunc32 {

// The run a shard's wide checks belong to (--shard): a digest of what makes them one run's, each
// check's mode, candidate, type, setting, range, seed and sample size, file's content, maximum and
// loaded routine's symbol, contract and code hash, and the count of shards; not the shard, the
// machine, the threads, the times or what the checks found. Its documents' wide checks as the
// JSON writes them, without their shard.
QString RunIdentifier(const QJsonArray& validations, std::uint64_t shards);

} // namespace trunc32
