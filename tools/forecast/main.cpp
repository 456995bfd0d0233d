// Writes the forecast table: wobbletrek-forecast FILE [SEED]
#include "forecast.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Returns 2 for wrong usage and 1 when the table cannot be written.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: wobbletrek-forecast FILE [SEED]\n", stderr);
        return 2;
    }
    constexpr std::uint64_t defaultSeed = 20240101;
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : defaultSeed;
    const std::filesystem::path target = argv[1];
    const std::string text = wobbletrek::forecast::render(wobbletrek::forecast::generate(seed));

    // Written whole under a temporary name, so a reader never sees half a table.
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path());
    }
    // `concat` adds to the whole name, so `year.txt` becomes `year.txt.tmp` in the same folder,
    // where the rename need not cross file systems.
    const auto temporary = std::filesystem::path(target).concat(".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out a write error still hidden in the buffer, before the rename can
        // replace an earlier table. The end of the block then closes the file.
        if (!out.flush()) {
            std::fprintf(stderr, "wobbletrek-forecast: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, target);
    return 0;
}
