#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

namespace trunc32 {

// The catalogue (--list) as a document of that format: each candidate with its type, name,
// origin and, for a loaded routine, its file, symbol, contract and code ranges. None for a
// format that has no catalogue; the text's is the runner's own.
std::optional<QByteArray> CatalogueDocument(std::string_view format);

} // namespace trunc32
