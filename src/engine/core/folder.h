/// The places where the game's files live.
#pragma once

namespace wobbletrek {

enum class Folder { resources, documents, temporary };

} // namespace wobbletrek
