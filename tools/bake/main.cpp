// The art bake's command line: bakes the art, or writes review sheets of baked sheets.
#include "bake.h"
#include "contact.h"
#include "image.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>

// Runs in one of two modes: with --contact it writes a review sheet and stops, otherwise it bakes.
// The exit code is 0 on success and 1 when a source failed or an exception ended the run, so a
// calling build can stop on it.
int main(int argc, char** argv) {
    using namespace wobbletrek::bake;
    CLI::App app{"Bakes the SVG art of assets/ into the resource folder."};
    BakeOptions options;
    // Doubles as the mode switch: left empty, the program bakes.
    std::string contact;
    std::vector<std::string> sheets;
    int zoom = 1;
    int tints = 0;
    bool quiet = false;
    app.add_option("--assets", options.assets, "the sources")->default_val("assets");
    app.add_option("--out", options.resources, "the resource folder")->default_val("resources");
    app.add_option("--state", options.state, "where the hashes of baked sources are kept")
        ->default_val("bake-state");
    app.add_option("-j,--jobs", options.jobs, "threads (one per core when 0)");
    app.add_flag("--force", options.force, "bake everything, changed or not");
    app.add_flag("--keep-svg", options.keepSvg, "write generated frame SVGs below the state");
    app.add_flag("-q,--quiet", quiet, "say nothing when all is well");
    app.add_option("--contact", contact, "write a review sheet of the frame tables SHEET...");
    app.add_option("--zoom", zoom, "enlarge the review sheet by a whole factor");
    app.add_option("--tints", tints, "show only the first N tints of each sheet");
    app.add_option("sheets", sheets, "baked frame tables (.json) for --contact");
    // The macro returns from main by itself for --help or a bad argument, so nothing below runs in
    // those cases. The options above are bound by reference and are filled in here.
    CLI11_PARSE(app, argc, argv);

    try {
        if (!contact.empty()) {
            std::vector<std::filesystem::path> tables(sheets.begin(), sheets.end());
            if (tables.empty())
                throw BakeError("--contact needs at least one frame table");
            writeContactSheet(tables, contact, zoom, tints);
            return 0;
        }
        // A steady clock keeps the reported time right even if the system clock is set during the
        // bake.
        const auto start = std::chrono::steady_clock::now();
        const BakeReport report = bakeAll(options);
        // Failures gathered in the report do not throw, so they are all listed here; the catch
        // below handles what stops the run as a whole.
        for (const auto& error : report.errors)
            std::fprintf(stderr, "bake: %s\n", error.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Quiet hides the summary only when nothing failed.
        if (!quiet || !report.errors.empty())
            std::printf("bake: %d baked, %d unchanged, %zu failed in %.2f s\n", report.baked,
                        report.skipped, report.errors.size(), seconds);
        return report.errors.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bake: %s\n", e.what());
        return 1;
    }
}
