#include "stats.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::drive {
namespace {

/// The nearest-rank percentile: the smallest sample that at least that share of all reach.
double rank(const std::vector<double>& sorted, double share) {
    const auto place = static_cast<std::size_t>(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(place, 1, sorted.size()) - 1];
}

} // namespace

nlohmann::json percentiles(std::vector<double> samples) {
    if (samples.empty())
        return {{"p50", 0.0}, {"p99", 0.0}, {"max", 0.0}};
    std::ranges::sort(samples);
    return {{"p50", rank(samples, 0.50)}, {"p99", rank(samples, 0.99)}, {"max", samples.back()}};
}

} // namespace wobbletrek::drive
