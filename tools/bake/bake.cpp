#include "bake.h"

#include "fingerprint.h"
#include "generate.h"
#include "image.h"
#include "sheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace wobbletrek::bake {
namespace fs = std::filesystem;
namespace {

constexpr int densities[] = {1, 2, 4};
/// Single images that ship in their base density alone, whatever their name.
const std::set<std::string> plainOnly{"simple_mask"};
/// Single images that are meant to be clear.
const std::set<std::string> mayBeEmpty{"transparent"};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BakeError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            throw BakeError(path.string() + ": cannot be written");
    }
    fs::rename(temporary, path);
}

/// FNV-1a: small, and the same on every machine.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::string_view bytes) {
        for (unsigned char c : bytes)
            value = (value ^ c) * 1099511628211ull;
        value = (value ^ 0xff) * 1099511628211ull; // ends each field
    }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return text;
    }
};

/// What is baked together and skipped together: one single image, or one sheet.
struct Unit {
    std::string key;                          ///< its source, relative to the assets
    std::vector<fs::path> inputs;             ///< every file whose bytes decide the output
    std::vector<fs::path> outputs;            ///< relative to the resource folder
    std::vector<std::function<void()>> steps; ///< independent pieces of work
};

std::string relativeName(const fs::path& path, const fs::path& root) {
    return fs::relative(path, root).generic_string();
}

std::vector<fs::path> sortedFiles(const fs::path& folder, bool recursive) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return files;
    if (recursive) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    } else {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

Unit singleImage(const fs::path& svgPath, const std::string& outBase, bool plain,
                 const BakeOptions& options) {
    const std::string origin = relativeName(svgPath, options.assets);
    const bool emptyAllowed = mayBeEmpty.contains(svgPath.stem().string());
    Unit unit{.key = origin, .inputs = {svgPath}, .outputs = {}, .steps = {}};
    for (int density : densities) {
        if (plain && density != 1)
            break;
        unit.outputs.push_back(outBase + densitySuffix(density) + ".png");
    }
    unit.steps.push_back([=, outputs = unit.outputs, root = options.resources] {
        const std::string svg = readFile(svgPath);
        const SvgSize size = svgSize(svg, origin);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const int density = densities[i];
            Image image = renderSvg(svg, origin, int(std::ceil(size.width * density - 1e-6)),
                                    int(std::ceil(size.height * density - 1e-6)));
            if (!emptyAllowed && opaqueBounds(image, Trim::tight).width == 0)
                throw BakeError(origin + ": renders empty");
            writePng(image, root / outputs[i]);
        }
    });
    return unit;
}

void collectImages(const BakeOptions& options, std::vector<Unit>& units) {
    const fs::path universal = options.assets / "images" / "universal";
    for (const auto& path : sortedFiles(universal, true)) {
        if (path.extension() != ".svg")
            continue;
        std::string stem = path.stem().string();
        bool plain = plainOnly.contains(stem);
        if (stem.ends_with("-plain")) {
            stem.resize(stem.size() - 6);
            plain = true;
        }
        const fs::path folder = fs::relative(path.parent_path(), universal);
        const std::string out = ("media/images/universal" / folder / stem).generic_string();
        units.push_back(
            singleImage(path, fs::path(out).lexically_normal().generic_string(), plain, options));
    }
    const fs::path icon = options.assets / "images" / "Icon.svg";
    if (fs::exists(icon))
        units.push_back(singleImage(icon, "Icon", true, options));
}

void collectSheets(const BakeOptions& options, std::vector<Unit>& units) {
    const fs::path root = options.assets / "sprites";
    for (const auto& path : sortedFiles(root, true)) {
        if (path.filename() != "sheet.json")
            continue;
        const fs::path folder = path.parent_path();
        const std::string origin = relativeName(path, options.assets);
        Unit unit{.key = origin, .inputs = sortedFiles(folder, false), .outputs = {}, .steps = {}};
        SheetSpec spec;
        try {
            spec = parseSheetSpec(nlohmann::json::parse(readFile(path)), relativeName(folder, root),
                                  origin);
        } catch (const nlohmann::json::exception& e) {
            throw BakeError(origin + ": " + e.what());
        }
        for (int density : spec.densities) {
            unit.outputs.push_back(spec.image + densitySuffix(density) + ".png");
            unit.outputs.push_back(spec.table + densitySuffix(density) + ".json");
        }
        for (int density : spec.densities)
            unit.steps.push_back([=, resources = options.resources] {
                PackedSheet packed =
                    packSheet(spec, sheetFrames(spec, folder, origin), density, origin);
                writePng(packed.image, resources / (spec.image + densitySuffix(density) + ".png"));
                writeFile(resources / (spec.table + densitySuffix(density) + ".json"),
                          packed.table.dump(1) + "\n");
            });
        if (options.keepSvg && !spec.frames.is_string())
            unit.steps.push_back([=, state = options.state] {
                for (const auto& frame : sheetFrames(spec, folder, origin))
                    writeFile(state / "svg" / spec.folder /
                                  fs::path(frame.name).replace_extension(".svg"),
                              frame.svg);
            });
        units.push_back(std::move(unit));
    }
}

std::string unitHash(const Unit& unit, const BakeOptions& options) {
    Hash hash;
    hash.add(bakeFingerprint);
    hash.add(unit.key);
    for (const auto& input : unit.inputs) {
        hash.add(relativeName(input, options.assets));
        hash.add(readFile(input));
    }
    return hash.hex();
}

} // namespace

BakeReport bakeAll(const BakeOptions& options) {
    BakeReport report;
    std::vector<Unit> units;
    try {
        collectImages(options, units);
        collectSheets(options, units);
    } catch (const BakeError& e) {
        report.errors.push_back(e.what());
        return report;
    }

    const fs::path stateFile = options.state / "art.json";
    nlohmann::json state = nlohmann::json::object();
    if (fs::exists(stateFile)) {
        try {
            state = nlohmann::json::parse(readFile(stateFile));
        } catch (const nlohmann::json::exception&) {
            state = nlohmann::json::object(); // a damaged state only costs a full bake
        }
    }

    // Pick the units that changed, then run all their steps on a pool of threads.
    std::vector<std::string> hashes(units.size());
    std::vector<std::pair<std::size_t, const std::function<void()>*>> work;
    for (std::size_t i = 0; i < units.size(); ++i) {
        hashes[i] = unitHash(units[i], options);
        const bool whole = std::ranges::all_of(units[i].outputs, [&](const fs::path& out) {
            return fs::exists(options.resources / out);
        });
        if (!options.force && whole && state.value(units[i].key, "") == hashes[i]) {
            ++report.skipped;
            continue;
        }
        state.erase(units[i].key);
        for (const auto& step : units[i].steps)
            work.emplace_back(i, &step);
    }

    std::vector<std::string> failures(units.size());
    std::mutex lock;
    std::atomic<std::size_t> next = 0;
    auto worker = [&] {
        for (std::size_t n; (n = next++) < work.size();) {
            try {
                (*work[n].second)();
            } catch (const std::exception& e) {
                std::scoped_lock guard(lock);
                if (failures[work[n].first].empty())
                    failures[work[n].first] = e.what();
            }
        }
    };
    int threads = options.jobs > 0 ? options.jobs : int(std::thread::hardware_concurrency());
    threads = std::max(1, std::min<int>(threads, int(work.size())));
    {
        std::vector<std::jthread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(worker);
    }

    std::set<std::size_t> touched;
    for (const auto& [unit, step] : work)
        touched.insert(unit);
    for (std::size_t unit : touched) {
        if (failures[unit].empty()) {
            state[units[unit].key] = hashes[unit];
            ++report.baked;
        } else {
            report.errors.push_back(failures[unit]);
        }
    }
    writeFile(stateFile, state.dump(1) + "\n");
    return report;
}

} // namespace wobbletrek::bake
