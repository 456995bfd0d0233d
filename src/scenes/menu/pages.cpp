#include "scenes/menu/pages.h"

#include <array>

namespace wobbletrek::menu {
namespace {

constexpr std::array<std::string_view, PAGE_COUNT> NAMES{
    target::TITLE, target::OPTIONS, target::LEVELS,     target::LOAD,
    target::STORE, target::SOCIAL,  target::LEADERBOARD};

} // namespace

std::optional<PageId> pageNamed(std::string_view name) {
    for (int number = 1; number <= PAGE_COUNT; ++number)
        if (NAMES[static_cast<std::size_t>(number - 1)] == name)
            return static_cast<PageId>(number);
    return std::nullopt;
}

std::string_view nameOf(PageId page) {
    return NAMES[static_cast<std::size_t>(static_cast<int>(page) - 1)];
}

std::optional<PageId> pageFromNumber(int number) {
    if (number < 1 || number > PAGE_COUNT)
        return std::nullopt;
    return static_cast<PageId>(number);
}

double cameraHeight(PageId page, double contentHeight) {
    switch (page) {
    case PageId::store:
        return STORE_HEIGHTS * contentHeight;
    case PageId::social:
        return SOCIAL_HEIGHTS * contentHeight;
    default:
        return WORLD_Y_MENU;
    }
}

} // namespace wobbletrek::menu
