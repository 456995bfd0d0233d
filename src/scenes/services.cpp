#include "scenes/services.h"

#include "scenes/boot/boot_scene.h"
#include "scenes/empty/empty_scene.h"
#include "scenes/names.h"

#include <cstdio>

namespace wobbletrek {

Services::Services(Engine& engine_)
    : engine(engine_), transition(engine_.runtime()),
      director(engine_.runtime(), engine_.display()), subscriber(engine_.runtime()) {
    director.add(scenes::BOOT,
                 [this](Group& view) { return std::make_unique<BootScene>(view, *this); });
    director.add(scenes::EMPTY, [](Group& view) { return std::make_unique<EmptyScene>(view); });
}

void Services::log(std::string_view line) const {
    if (!engine.config().log)
        return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Unbuffered, so that the log keeps pace with whatever else the process prints.
    std::fflush(stdout);
}

} // namespace wobbletrek
