/// The driver's `legibility`: how well every text on the screen stands out from what lies behind
/// it, and which texts touch one another.
#pragma once

#include <nlohmann/json.hpp>

namespace wobbletrek {
class Engine;
}

namespace wobbletrek::drive {

/// The least contrast a text needs: that of large text.
inline constexpr double LEAST_CONTRAST = 3.0;

/// WCAG's contrast between two relative luminances, from 1 to 21.
double contrast(double first, double second);

/// One JSON object: `texts`, each with its words, box in content units, contrast against the
/// median of the pixels behind its box drawn without the texts, and whether it is dimmed (drawn
/// below half opacity, as a control that cannot be used is); `overlaps`, the pairs of texts whose
/// letters touch or cross; `worst`, the lowest contrast of a text that is not dimmed.
nlohmann::json legibility(Engine& engine);

} // namespace wobbletrek::drive
