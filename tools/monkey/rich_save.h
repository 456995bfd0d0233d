/// Turns a new player's save into one of a player who has played for weeks.
#pragma once

#include <filesystem>

namespace wobbletrek::monkey {

/// Rewrites rows of the save in place: coins, owned and buyable goods, open levels, a larger
/// team, consumables in stock and a few achievements. False when the save cannot be written.
bool enrich(const std::filesystem::path& save);

} // namespace wobbletrek::monkey
