// Preloaded into the game by tools/bench/window: writes the wall time of every frame shown, in
// milliseconds, one a line, to the file named by WOBBLETREK_SWAPS. The game is left as it is.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Swap = void (*)(SDL_Window*);

int openLog() {
    const char* name = std::getenv("WOBBLETREK_SWAPS");
    return name ? ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
}

} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static const int log = openLog();
    real(window);
    if (log < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%.3f\n",
                                     double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
    // One short write a frame: nothing to buffer, nothing lost when the game is ended.
    if (::write(log, line, std::size_t(length)) < 0)
        return;
}
