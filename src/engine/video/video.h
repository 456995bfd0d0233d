/// The video display object: a picture that plays a file, such as the intro before the game starts.
#pragma once

#include "engine/display/shapes.h"
#include "engine/video/video_player.h"

namespace wobbletrek {

class Group;

class Video : public Image {
public:
    /// Shows the pictures stretched over `size`, centred on the object's origin.
    Video(const VideoServices& services, Size size);

    bool load(std::string_view file, Folder folder = Folder::resources) {
        return player_.load(file, folder);
    }
    void play() { player_.play(); }
    void stop() { player_.stop(); }
    void mute(bool muted) { player_.mute(muted); }
    bool playing() const { return player_.playing(); }

    /// A paused layer pauses its video, and a resumed one plays it on.
    void pause() override { player_.pause(); }
    void resume() override { player_.play(); }
    void dispose() override { player_.stop(); }

    /// Ended, or failed with a reason.
    Signal<void(const VideoEvent&)>& events() { return player_.events; }

private:
    VideoPlayer player_;
};

/// Makes a video on top of the children of `parent`.
Video& newVideo(Group& parent, const VideoServices& services, Size size);

} // namespace wobbletrek
