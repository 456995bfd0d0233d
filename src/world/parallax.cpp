#include "world/parallax.h"

#include "engine/core/math.h"
#include "engine/display/shapes.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

/// Records are made within this share of the width around the screen...
constexpr double CREATION_MARGIN = 0.01;
/// ...and taken down beyond this one, so that one at the edge does not flicker in and out.
constexpr double DESTRUCTION_MARGIN = 0.02;
/// The exponent of the depth scale: 3 * 0.3.
constexpr double DEPTH_EXPONENT = 0.9;
/// The depth at which the tint reaches white, as a multiple of the world's depth.
constexpr double TINT_DEPTH = 1.25;
/// A record at or before the camera has no scale; it is treated as one just behind it.
constexpr double NEAREST_SHARE = 1e-6;

constexpr Color FILLER_COLOR{0, 255, 0};
/// The air's thickness up to which its layers multiply by the air colours as they are: a clear
/// noon's. Thicker air, under storm clouds, in fog or at night, takes its colours towards white in
/// proportion, so that the sky and the far ridge behind all twenty layers keep what they keep at
/// noon and the weather shows in the hue: multiplied twenty times by a storm's grey-blue they
/// would turn black.
constexpr double FULL_COLOUR_THICKNESS = 0.1;

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

Color tinted(Color color, double share, double light) {
    const auto channel = [&](double value) {
        return std::min(255.0, (value + 255 * share) * light);
    };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

} // namespace

void WorldObject::move(double toX, double toY) {
    const double dx = toX - x;
    const double dy = toY - y;
    x = toX;
    xMin += dx;
    xMax += dx;
    y = toY;
    yMin += dy;
    yMax += dy;
}

/// Removals wait while a check or a camera move is under way, and the list settles afterwards.
struct ParallaxWorld::Walk {
    explicit Walk(ParallaxWorld& world) : world(world) { ++world.walking_; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        if (--world.walking_ == 0)
            world.settleWalk();
    }
    ParallaxWorld& world;
};

ParallaxWorld::ParallaxWorld(Size content, ParallaxOptions options)
    : content_(content), depth_(options.depth), camera_(options.camera) {
    auto& filler = add<Rect>(content_);
    filler.setColor(FILLER_COLOR);
    filler.setTransparency(0);
    filler.setReferencePoint(ReferencePoint::bottomLeft);
    filler.setPosition(0, 0);

    for (int i = 1; i <= AIR_LAYERS; ++i) {
        layers_[static_cast<std::size_t>(i - 1)] = addObject({
            .create = guarded([this, i](Group& group) -> DisplayObject* {
                auto& layer = group.add<Rect>(content_);
                layer.setReferencePoint(ReferencePoint::bottomLeft);
                layer.setBlendMode(BlendMode::multiply);
                // As thick as the air is now, so that a frame drawn before the first camera move
                // does not show twenty opaque layers.
                layer.setTransparency(clamp01(airThickness() * (i - 1) / AIR_LAYERS));
                const auto [top, bottom] = shownAir();
                layer.setColor(Paint(top, bottom, GradientDirection::down));
                return &layer;
            }),
            .z = (i - 1) * depth_ / AIR_LAYERS,
            .xMax = content_.width,
            .yMax = content_.height,
            .mode = WorldMode::pinned,
            .blockId = -1,
        });
    }
}

ParallaxWorld::~ParallaxWorld() = default;

double ParallaxWorld::getScaling(double dz) const {
    const double share = std::max(dz / content_.height, NEAREST_SHARE);
    return 1 / (3 * std::pow(share, DEPTH_EXPONENT));
}

WorldObject* ParallaxWorld::addObject(WorldObjectSpec spec) {
    if (!spec.create)
        return nullptr;
    auto owned = std::make_unique<WorldObject>(std::move(spec), nextId_++);
    WorldObject& record = *owned;
    byId_[record.id()] = &record;
    if (!record.group.empty())
        groups_.try_emplace(record.group);
    if (walking_ > 0)
        joining_.push_back(std::move(owned));
    else
        insertRecord(std::move(owned));
    const int id = record.id();
    checkObject(record);
    // The check may have taken it away already.
    return getObject(id);
}

void ParallaxWorld::insertRecord(std::unique_ptr<WorldObject> record) {
    const WorldObject& added = *record;
    std::ptrdiff_t low = 1, high = std::ssize(records_);
    std::optional<std::ptrdiff_t> found;
    while (low <= high && !found) {
        const auto middle = low + static_cast<std::ptrdiff_t>(math::round((high - low) * 0.5));
        const WorldObject& there = *records_[static_cast<std::size_t>(middle - 1)];
        if (there.xMin < added.xMin)
            low = middle + 1;
        else if (there.xMin > added.xMin)
            high = middle - 1;
        else if (added.z != there.z)
            found = added.z < there.z ? middle : middle + 1;
        else
            found = added.yMin <= there.yMin ? middle : middle + 1;
    }
    const auto place = std::clamp<std::ptrdiff_t>(found.value_or(low) - 1, 0, std::ssize(records_));
    records_.insert(records_.begin() + place, std::move(record));
}

WorldObject* ParallaxWorld::getObject(int id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

void ParallaxWorld::removeObject(int id) {
    WorldObject* record = getObject(id);
    if (!record)
        return;
    takeDown(*record);
    withdraw(*record);
}

void ParallaxWorld::withdraw(WorldObject& record) {
    byId_.erase(record.id());
    record.removed_ = true;
    if (walking_ == 0)
        settleWalk();
}

void ParallaxWorld::settleWalk() {
    std::erase_if(records_, [](const auto& record) { return record->removed_; });
    auto joining = std::move(joining_);
    joining_.clear();
    for (auto& record : joining)
        if (!record->removed_)
            insertRecord(std::move(record));
}

void ParallaxWorld::takeDown(WorldObject& record) {
    if (!record.group.empty())
        if (const auto found = groups_.find(record.group); found != groups_.end())
            std::erase(found->second, &record);
    const Weak<DisplayObject> shown = record.displayObject_;
    record.displayObject_.reset();
    if (!shown)
        return;
    depths_.erase(shown.get());
    record.destroy();
    // The owner's `destroy` may have taken it away itself.
    if (DisplayObject* still = shown.get(); still && still->parent() == this)
        remove(*still);
}

void ParallaxWorld::make(WorldObject& record) {
    const int place = childPlace(record.z);
    DisplayObject* made = record.create(*this);
    if (!made)
        return;
    if (record.mode != WorldMode::pinned) {
        made->scale(*record.scaling_);
        depths_[made] = {.stored = record.z - camera_.z, .own = record.z};
    } else {
        depths_[made] = {.stored = record.z, .own = record.z};
    }
    insert(place, *made);
    record.displayObject_ = made;
    ++record.births_;
    if (!record.group.empty())
        groups_[record.group].push_back(&record);
    if (record.mode != WorldMode::pinned && record.tint)
        tint(record);
}

int ParallaxWorld::childPlace(double key) const {
    // The key is the record's own z, and so is what it meets: a moving record's child stores its
    // depth from the camera, which is counted from wherever the camera stood at its last check, so
    // a strip made while the camera stands back would otherwise land in front of figures nearer
    // than itself. The pinned layers' depths, the air's among them, are their own z already.
    int low = 2, high = numChildren();
    while (low <= high) {
        const int middle = low + static_cast<int>(math::round((high - low) / 2.0));
        const auto found = depths_.find(&child(middle));
        const double there = found == depths_.end() ? 0 : found->second.own;
        if (key < there)
            low = middle + 1;
        else if (key > there)
            high = middle - 1;
        else
            return middle;
    }
    return low;
}

double ParallaxWorld::storedDepth(const DisplayObject& object) const {
    const auto found = depths_.find(&object);
    return found == depths_.end() ? 0 : found->second.stored;
}

void ParallaxWorld::checkObject(WorldObject& record) {
    if (record.removed_)
        return;
    const Walk walk(*this);
    const bool depthMoved = camera_.z != previous_.z;
    if (record.mode != WorldMode::pinned) {
        if (!record.scaling_ || depthMoved)
            record.scaling_ = getScaling(record.z - camera_.z);
        const double s = *record.scaling_;
        const double W = content_.width;
        const double H = content_.height;
        const double m1 = CREATION_MARGIN * W;
        const double m2 = DESTRUCTION_MARGIN * W;
        const double left = (record.xMin - camera_.x) * s;
        const double right = (record.xMax - camera_.x) * s;
        const double bottom = H - (record.yMin - camera_.y) * s;
        const double top = H - (record.yMax - camera_.y) * s;
        const bool outOfDepth = record.z < 0 || record.z > depth_;
        const bool out = right < -m2 || left > W + m2 || bottom < -m2 || top > H + m2 || outOfDepth;
        const bool near =
            !(right < -m1 || left > W + m1 || bottom < -m1 || top > H + m1 || outOfDepth);
        if (out && record.created() && record.mode != WorldMode::keep) {
            takeDown(record);
            if (record.lifecycle >= 0 && record.births_ >= record.lifecycle) {
                withdraw(record);
                return;
            }
        } else if (near && !record.created()) {
            make(record);
        }
    } else if (!record.created()) {
        make(record);
    }

    record.update();
    if (record.removed_ || !record.created())
        return;
    place(record, depthMoved);
}

void ParallaxWorld::place(WorldObject& record, bool depthMoved) {
    DisplayObject& shown = *record.displayObject_;
    if (record.mode == WorldMode::pinned) {
        shown.setPosition(record.x, -record.y);
        depths_[&shown] = {.stored = record.z, .own = record.z};
    } else {
        const double s = *record.scaling_;
        // Both differences are taken in double before they shrink to screen units.
        shown.setPosition((record.x - camera_.x) * s, -(record.y - camera_.y) * s);
        depths_[&shown] = {.stored = record.z - camera_.z, .own = record.z};
        shown.scale(s);
    }
    if (depthMoved && record.tint)
        tint(record);
}

void ParallaxWorld::tint(WorldObject& record) {
    DisplayObject* shown = record.displayObject_.get();
    if (!shown || !record.tint)
        return;
    const double share = (record.z - camera_.z) / (TINT_DEPTH * depth_);
    const Color start = tinted(record.tint->start, share, light_);
    const Color end = record.tint->end ? tinted(*record.tint->end, share, light_) : start;
    shown->setColor(Paint(start, end, GradientDirection::left));
}

void ParallaxWorld::moveCamera(Vec3 to) {
    if (to == camera_)
        return;
    previous_ = camera_;
    camera_ = to;
    {
        const Walk walk(*this);
        for (std::size_t i = records_.size(); i-- > 0;)
            checkObject(*records_[i]);
    }
    if (camera_.z != previous_.z || !processed_)
        processAir();
}

double ParallaxWorld::airThickness() const {
    return 0.1 + 3 * density_ + (1 - light_);
}

std::array<Color, 2> ParallaxWorld::shownAir() const {
    const double keep = std::min(1.0, FULL_COLOUR_THICKNESS / airThickness());
    const auto lifted = [keep](Color color) {
        const auto channel = [keep](double value) { return 255 - (255 - value) * keep; };
        return Color{channel(color.r), channel(color.g), channel(color.b)};
    };
    return {lifted(air_[0]), lifted(air_[1])};
}

void ParallaxWorld::processAir() {
    const double thickness = airThickness();
    const auto [top, bottom] = shownAir();
    for (int i = 1; i <= AIR_LAYERS; ++i) {
        const WorldObject* layer = layers_[static_cast<std::size_t>(i - 1)];
        if (DisplayObject* shown = layer ? layer->displayObject() : nullptr) {
            shown->setTransparency(clamp01(thickness * (i - 1) / AIR_LAYERS));
            shown->setColor(Paint(top, bottom, GradientDirection::down));
        }
    }
    processed_ = true;
}

double ParallaxWorld::airOpacity(int layer) const {
    if (layer < 1 || layer > AIR_LAYERS)
        return 0;
    const WorldObject* record = layers_[static_cast<std::size_t>(layer - 1)];
    const DisplayObject* shown = record ? record->displayObject() : nullptr;
    return shown ? shown->getTransparency() : 0;
}

void ParallaxWorld::setLightIntensity(double intensity) {
    if (intensity < 0 || intensity > 1 || intensity == light_)
        return;
    light_ = intensity;
    processAir();
    for (const auto& record : records_)
        if (record->tint && record->created())
            tint(*record);
}

void ParallaxWorld::setAirColors(Color top, Color bottom) {
    air_ = {top, bottom};
    const auto [shownTop, shownBottom] = shownAir();
    for (const WorldObject* layer : layers_)
        if (DisplayObject* shown = layer ? layer->displayObject() : nullptr)
            shown->setColor(Paint(shownTop, shownBottom, GradientDirection::down));
}

void ParallaxWorld::setAirDensity(double density) {
    if (density < 0 || density > 1 || density == density_)
        return;
    density_ = density;
    processAir();
}

std::optional<std::vector<WorldObject*>> ParallaxWorld::getGroup(const std::string& name) const {
    const auto found = groups_.find(name);
    if (found == groups_.end())
        return std::nullopt;
    return found->second;
}

void ParallaxWorld::removeGroup(const std::string& name) {
    {
        const Walk walk(*this);
        for (std::size_t i = records_.size(); i-- > 0;) {
            WorldObject& record = *records_[i];
            if (!record.removed_ && record.group == name)
                removeObject(record.id());
        }
        for (const auto& record : joining_)
            if (!record->removed_ && record->group == name)
                removeObject(record->id());
    }
    groups_.erase(name);
}

void ParallaxWorld::dispose() {
    {
        const Walk walk(*this);
        for (std::size_t i = records_.size(); i-- > 0;)
            if (!records_[i]->removed_)
                removeObject(records_[i]->id());
        for (const auto& record : joining_)
            if (!record->removed_)
                removeObject(record->id());
    }
    groups_.clear();
    layers_ = {};
    depths_.clear();
    while (numChildren() > 0)
        remove(numChildren());
}

int ParallaxWorld::recordCount() const {
    return static_cast<int>(records_.size());
}

const WorldObject* ParallaxWorld::record(int place) const {
    return place >= 1 && place <= recordCount()
               ? records_[static_cast<std::size_t>(place - 1)].get()
               : nullptr;
}

} // namespace wobbletrek
