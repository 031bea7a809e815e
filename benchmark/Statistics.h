#pragma once

#include <vector>

namespace trunc32 {

// The figures of a set of measurements, for the engines' statistics and the benchmark programs.

// The spread of some figures: the standard deviation is the sample's (n - 1); for fewer than two
// figures it and the coefficient of variation (stddev / mean) are 0. All fields are 0 for none.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double stddev = 0;
    double cv = 0;
};

Spread SpreadOf(std::vector<double> values);

// The ends, the quartiles (interpolated between neighbours) and the median; all 0 for none.
struct Quartiles {
    double min = 0, lowerQuartile = 0, median = 0, upperQuartile = 0, max = 0;
};

Quartiles QuartilesOf(std::vector<double> values);

// The middle value, or the mean of the two middle values of an even count; 0 for none.
double Median(std::vector<double> values);

} // namespace trunc32
