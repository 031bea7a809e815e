#include "results/ShardRun.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>
#include <vector>

#include "validation/wide/ContentDigest.h"

namespace trunc32 {

QString RunIdentifier(const QJsonArray& validations, std::uint64_t shards)
{
    static const char* const Keys[] = {"mode", "candidate", "type", "precision", "rounding", "range", "seed", "sample_size",
        "edge_values", "file_digest", "max_disagreements"};
    std::vector<std::string> checks;
    for (const QJsonValue& value : validations) {
        const QJsonObject check = value.toObject();
        if (check["mode"].toString() == QLatin1String("suite"))
            continue;
        QJsonObject kept;
        for (const char* key : Keys)
            if (check.contains(QLatin1String(key)))
                kept[QLatin1String(key)] = check[QLatin1String(key)];
        // Where the routine's file lies may differ from machine to machine; its code may not.
        QJsonObject routine = check["routine"].toObject();
        routine.remove("file");
        if (!routine.isEmpty())
            kept["routine"] = routine;
        // A QJsonObject's keys are in order: the same check gives the same text.
        checks.push_back(QJsonDocument(kept).toJson(QJsonDocument::Compact).toStdString());
    }
    std::sort(checks.begin(), checks.end());
    checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
    ContentDigest digest;
    digest.Add("shards " + std::to_string(shards) + '\n');
    for (const std::string& check : checks)
        digest.Add(check + '\n');
    return QString::fromStdString(digest.Hex());
}

} // namespace trunc32
