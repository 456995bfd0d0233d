/// The whole art bake: every SVG source under assets/ into the resource folder, incrementally.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wobbletrek::bake {

struct BakeOptions {
    std::filesystem::path assets;    ///< the sources: images/ and sprites/ below it
    std::filesystem::path resources; ///< where baked files go
    std::filesystem::path state;     ///< where the hashes of baked sources are kept
    int jobs = 0;                    ///< threads; 0 takes one per core
    bool force = false;              ///< bake even what has not changed
    bool keepSvg = false;            ///< also write generated frame SVGs below `state`
};

struct BakeReport {
    int baked = 0;                   ///< units (a single image or a sheet) drawn anew
    int skipped = 0;                 ///< units whose sources had not changed
    std::vector<std::string> errors; ///< each names its source file
};

BakeReport bakeAll(const BakeOptions& options);

} // namespace wobbletrek::bake
