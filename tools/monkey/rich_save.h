/// Turns a new player's save into one of a player who has played for weeks.
#pragma once

#include <filesystem>

namespace wobbletrek::monkey {

/// Rewrites rows of the save in place: coins, owned and buyable goods, open levels, a larger
/// team, consumables in stock and a few achievements; when `hostile`, also the rows of a damaged
/// save (a credit at the limit of a whole number, a loop of prerequisites, prices beyond any
/// credit). False when the save cannot be written.
bool enrich(const std::filesystem::path& save, bool hostile = false);

} // namespace wobbletrek::monkey
