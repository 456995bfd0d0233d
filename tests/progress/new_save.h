/// A new player's save in a scratch folder: the shipped save laid out in its documents, with the
/// log and the database's errors kept for the test to read.
#pragma once

#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <filesystem>
#include <sstream>

namespace wobbletrek::testing {

struct NewSave {
    NewSave() {
        std::filesystem::create_directories(scratch / "tmp");
        database.loadDB({.resourcePath = "app/database/db.sqlite", .documentsPath = "db.sqlite"});
    }

    ScratchFolder scratch;
    Folders folders{{.resources = WOBBLETREK_RESOURCES,
                     .documents = scratch.path(),
                     .temporary = scratch / "tmp"}};
    std::ostringstream logLines;
    Logger logger{false, logLines};
    std::ostringstream errors;
    Database database{folders, logger, errors};
};

} // namespace wobbletrek::testing
