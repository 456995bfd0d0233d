/// The names under which the director knows the scenes.
#pragma once

#include <string_view>

namespace wobbletrek::scenes {

inline constexpr std::string_view BOOT = "app.pages.boot";
inline constexpr std::string_view MENU = "app.pages.menu";
inline constexpr std::string_view GAME = "app.pages.game";
inline constexpr std::string_view RESET = "app.pages.reset";
/// Shows nothing; the boot ends here while there is no menu to go to.
inline constexpr std::string_view EMPTY = "app.pages.empty";

/// Where the boot scene leaves for.
inline constexpr std::string_view AFTER_BOOT = MENU;
/// Where the reset scene returns to.
inline constexpr std::string_view AFTER_RESET = MENU;

} // namespace wobbletrek::scenes
