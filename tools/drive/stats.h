/// Percentiles of measured times, for the driver's `bench`.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace wobbletrek::drive {

/// `p50`, `p99` and `max` of the samples, in milliseconds; zeros when there are none.
nlohmann::json percentiles(std::vector<double> samples);

} // namespace wobbletrek::drive
