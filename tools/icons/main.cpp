// Draws the game's icon at the sizes of the desktop's icon theme, from its one drawing:
//   icons SVG OUT SIZE...   writes OUT/SIZExSIZE/apps/wobbletrek.png for each SIZE.
#include "image.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    using namespace wobbletrek::bake;
    if (argc < 4) {
        std::fprintf(stderr, "usage: icons SVG OUT SIZE...\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::ostringstream svg;
        svg << in.rdbuf();
        if (!in)
            throw BakeError(std::string(argv[1]) + ": cannot be read");
        const std::filesystem::path out = argv[2];
        for (int i = 3; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            const std::filesystem::path folder =
                out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            writePng(renderSvg(svg.str(), argv[1], size, size), folder / "wobbletrek.png");
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "icons: %s\n", failure.what());
        return 1;
    }
    return 0;
}
