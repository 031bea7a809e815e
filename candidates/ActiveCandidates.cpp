#include "ActiveCandidates.h"

#include "Catalogue.h"

TTrunc32ExtendedFunction Trunc32ExtendedFunction = ExtendedCatalogue[0].routine;
TTrunc32DoubleFunction Trunc32DoubleFunction = DoubleCatalogue[0].routine;
TTrunc32SingleFunction Trunc32SingleFunction = SingleCatalogue[0].routine;
