#pragma once

#include <array>
#include <string_view>

#include "Trunc32GYBUnit.h"
#include "Trunc32MWTUnit.h"
#include "Trunc32RVNUnit.h"

// The candidates per input type, in the order their selection groups show them. An item's text is
// exactly its routine's name; the reports take a candidate's name from it.
template <class Routine> struct CatalogueEntry {
    std::string_view name;
    Routine routine;
};

inline constexpr std::array<CatalogueEntry<TTrunc32ExtendedFunction>, 3> ExtendedCatalogue{{
    {"Trunc32ExtendedRVN1", Trunc32ExtendedRVN1},
    {"Trunc32ExtendedMWT", Trunc32ExtendedMWT},
    {"Trunc32ExtendedGYBSSE3_1", Trunc32ExtendedGYBSSE3_1},
}};

inline constexpr std::array<CatalogueEntry<TTrunc32DoubleFunction>, 4> DoubleCatalogue{{
    {"Trunc32DoubleRVN1", Trunc32DoubleRVN1},
    {"Trunc32DoubleMWT", Trunc32DoubleMWT},
    {"Trunc32DoubleRVNSSE2_2", Trunc32DoubleRVNSSE2_2},
    {"Trunc32DoubleGYBSSE3", Trunc32DoubleGYBSSE3},
}};

inline constexpr std::array<CatalogueEntry<TTrunc32SingleFunction>, 4> SingleCatalogue{{
    {"Trunc32SingleRVN1", Trunc32SingleRVN1},
    {"Trunc32SingleMWT", Trunc32SingleMWT},
    {"Trunc32SingleRVNSSE_2", Trunc32SingleRVNSSE_2},
    {"Trunc32SingleGYB1SSE3", Trunc32SingleGYB1SSE3},
}};
