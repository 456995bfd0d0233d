/// The driver's `state`: one JSON object of what the game shows and holds now.
#pragma once

#include <nlohmann/json.hpp>

namespace wobbletrek {
class Engine;
}

namespace wobbletrek::drive {

/// Every key of the contract, null where nothing stands behind it yet.
nlohmann::json state(Engine& engine);

} // namespace wobbletrek::drive
