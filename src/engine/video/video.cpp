#include "engine/video/video.h"

#include "engine/display/group.h"

namespace wobbletrek {

Video::Video(const VideoServices& services, Size size)
    : Image(nullptr, {}, size),
      player_(services, guarded([this](const std::shared_ptr<const Texture>& picture) {
                  setTexture(picture, {0, 0, static_cast<double>(picture->width()),
                                       static_cast<double>(picture->height())});
              })) {}

Video& newVideo(Group& parent, const VideoServices& services, Size size) {
    return parent.add<Video>(services, size);
}

} // namespace wobbletrek
