/// What an X server's screen shows, read back as a player would see it.
#pragma once

#include <string>
#include <vector>

namespace wobbletrek::journeys {

/// Of each column and each row of the whole screen, whether anything in it is not black: a bar
/// around the picture is a run of unlit ones at an edge.
struct LitLines {
    std::vector<bool> columns;
    std::vector<bool> rows;

    /// How many unlit columns lie at the left edge, and rows at the top.
    int leftBar() const;
    int topBar() const;
};

/// None (both empty) when the display does not open.
LitLines litLines(const std::string& display);

} // namespace wobbletrek::journeys
