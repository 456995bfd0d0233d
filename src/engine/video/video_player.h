/// Plays a video file on the application clock: its pictures as textures, its sound through Audio.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/callback.h"
#include "engine/core/folder.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/core/signal.h"
#include "engine/display/texture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Runtime;
class Folders;
class Missing;

struct VideoEvent {
    enum class Type { ended, error };
    Type type = Type::ended;
    /// With `error`: what went wrong, in a line.
    std::string error;
};

/// What a video needs of the engine.
struct VideoServices {
    Runtime& runtime;
    Audio& audio;
    Folders& folders;
    Missing& missing;
};

class VideoPlayer {
public:
    using PictureListener = Callback<void(const std::shared_ptr<const Texture>&)>;

    /// `onPicture` hears each new picture as it comes due.
    explicit VideoPlayer(const VideoServices& services, PictureListener onPicture = {});
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;
    ~VideoPlayer();

    /// False when the file is missing or does not open; the error event follows on the next
    /// frame, so that a listener added after this call hears it.
    bool load(std::string_view file, Folder folder = Folder::resources);
    void play();
    void pause();
    /// Pauses and goes back to the start.
    void stop();
    void mute(bool muted);

    bool playing() const { return playing_; }
    bool muted() const { return muted_; }
    /// How far the video has played.
    Millis time() const;
    /// The size of its pictures, in pixels.
    Size size() const { return size_; }
    /// The picture on show, or none before the first.
    const std::shared_ptr<const Texture>& picture() const { return picture_; }

    Signal<void(const VideoEvent&)> events;

private:
    struct Pending {
        Pixels pixels;
        Millis time = 0;
    };
    bool open();
    void tick(Millis now);
    /// Reads the next picture ahead; false at the end or on a fault.
    bool readAhead();
    void fail(std::string error);
    void startSound();
    bool soundIsOurs() const;

    VideoServices services_;
    PictureListener onPicture_;
    Owner owner_;
    std::filesystem::path path_;
    std::unique_ptr<MediaVideo> video_;
    SoundRef sound_;
    std::optional<int> channel_;
    std::optional<Pending> pending_;
    std::shared_ptr<const Texture> picture_;
    Size size_;
    Millis frameTime_ = FRAME_TIME;
    Millis lastPicture_ = 0;
    /// The application time at which the video stood at 0, while it plays; else where it stands.
    Millis start_ = 0;
    Millis held_ = 0;
    bool playing_ = false;
    bool muted_ = false;
    bool finished_ = false;
    std::optional<std::string> unreported_;
};

} // namespace wobbletrek
