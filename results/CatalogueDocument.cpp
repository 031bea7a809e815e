/*
 * Lists the registered candidates as JSON or CSV bytes, with the writer looked up by format name.
 * Both writers walk the types in InputTypes order and the candidates of each in registry order, so
 * the two documents list the same routines in the same sequence.
 */
#include "results/CatalogueDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <array>

#include "candidates/CandidateRegistry.h"
#include "report/SettingNames.h"
#include "results/CsvReport.h"

namespace trunc32 {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// "built-in", or "loaded" for a routine of --routine (its file in a field of its own).
QString OriginOf(const Candidate& c) { return c.Loaded() ? QStringLiteral("loaded") : Text(std::string(BuiltinOrigin)); }

QString RangeText(const CodeRange& range)
{
    // A range from 4096 to 4160 gives "0x1000-0x1040"; the digits are not padded.
    return QStringLiteral("0x%1-0x%2").arg(range.begin, 0, 16).arg(range.end, 0, 16);
}

QByteArray CatalogueJson()
{
    QJsonArray candidates;
    for (InputType type : InputTypes)
        for (const Candidate& c : Candidates().Of(type)) {
            // QJsonObject keeps its keys sorted, so the order given here does not show in the
            // output.
            QJsonObject entry{{"type", TypeText(type)}, {"name", Text(c.name)}, {"origin", OriginOf(c)}, {"contract", Text(c.contract.name)}};
            // Other candidates lack these three keys altogether, while a CSV row has all its
            // columns for every candidate.
            if (c.Loaded()) {
                QJsonArray code;
                for (const CodeRange& range : c.code)
                    code.append(QJsonObject{{"begin", QStringLiteral("0x%1").arg(range.begin, 0, 16)}, {"end", QStringLiteral("0x%1").arg(range.end, 0, 16)}});
                entry["file"] = Text(c.file);
                entry["symbol"] = Text(c.symbol);
                entry["code"] = code;
            }
            candidates.append(entry);
        }
    return QJsonDocument(QJsonObject{{"candidates", candidates}}).toJson(QJsonDocument::Indented);
}

// The JSON's keys as the header; the code ranges in one field, apart by spaces.
QByteArray CatalogueCsv()
{
    // The header and the rows below are separate lists, so a column must be added at the same
    // position in both.
    QString text = CsvRow({"type", "name", "origin", "file", "symbol", "contract", "code"});
    for (InputType type : InputTypes)
        for (const Candidate& c : Candidates().Of(type)) {
            // A candidate without code ranges gets an empty last field.
            QStringList code;
            for (const CodeRange& range : c.code)
                code.append(RangeText(range));
            text += CsvRow({TypeText(type), Text(c.name), OriginOf(c), Text(c.file), Text(c.symbol), Text(c.contract.name), code.join(u' ')});
        }
    return text.toUtf8();
}

struct CatalogueFormat {
    std::string_view name;
    QByteArray (*write)();
};

// A further format needs a writer and a row here.
const std::array<CatalogueFormat, 2> Formats{{{"json", CatalogueJson}, {"csv", CatalogueCsv}}};

} // namespace

// The name must match exactly, so "JSON" gives no value. That differs from an empty catalogue,
// which still yields an empty "candidates" array or the CSV header alone.
std::optional<QByteArray> CatalogueDocument(std::string_view format)
{
    const auto row = std::find_if(Formats.begin(), Formats.end(), [&](const CatalogueFormat& f) { return f.name == format; });
    if (row == Formats.end())
        return std::nullopt;
    return row->write();
}

} // namespace trunc32
