/// The pseudo-3D stage under every level world: records placed at world positions are shown where
/// a camera sees them, made only near the screen, tinted by depth and veiled by layers of air.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/display/group.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wobbletrek {

class Rect;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    friend constexpr bool operator==(Vec3, Vec3) = default;
};

/// `normal` records come and go with the screen; `keep` ones stay once made; `pinned` ones stand at
/// their own x and -y in the world's group, unscaled, from the moment they are added.
enum class WorldMode { normal, keep, pinned };

/// The colours that a record's display object takes through `setColor`, made lighter with depth
/// and darker with less light. Without `end` the tint is plain.
struct DepthTint {
    Color start;
    std::optional<Color> end;
};

/// What an owner hands to `ParallaxWorld::addObject`.
struct WorldObjectSpec {
    /// Makes the display object on top of the given group and answers it, or null for "not now":
    /// then it is asked again at the next check.
    Callback<DisplayObject*(Group&)> create;
    /// Releases what `create` made; called before the world takes the display object away.
    Action destroy;
    /// Where the display object's reference point stands; z is the depth.
    double x = 0;
    double y = 0;
    double z = 0;
    /// The box in world units that decides visibility.
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    /// Empty for none.
    std::string group;
    /// How many times the record may be made; -1 for no limit.
    int lifecycle = -1;
    WorldMode mode = WorldMode::normal;
    /// Called at every check of the record.
    Action update;
    std::optional<DepthTint> tint;
    /// The owner's own number; the world never reads it.
    int blockId = 0;
};

/// A record in the world. Hold it through `Weak<WorldObject>`: it ends when it leaves the world.
class WorldObject : public Owner, public WorldObjectSpec {
public:
    explicit WorldObject(WorldObjectSpec spec, int id)
        : WorldObjectSpec(std::move(spec)), id_(id) {}

    int id() const { return id_; }
    bool created() const { return static_cast<bool>(displayObject_); }
    /// Null while the record is not made.
    DisplayObject* displayObject() const { return displayObject_.get(); }
    int births() const { return births_; }
    std::optional<double> scaling() const { return scaling_; }

    /// Moves the record and its box by the same amount. The screen follows at the next check, and
    /// the record keeps its place in the world's list.
    void move(double toX, double toY);

private:
    friend class ParallaxWorld;
    int id_;
    Weak<DisplayObject> displayObject_;
    int births_ = 0;
    std::optional<double> scaling_;
    bool removed_ = false;
};

struct ParallaxOptions {
    double width = 0;
    double height = 0;
    /// Deeper records are never made.
    double depth = 0;
    Vec3 camera{-1, -1, -1};
};

/// Has no frame listener: all its work happens in the operations that its owner calls, above all
/// `moveCamera`, once a frame. Place it with its (0, 0) on the bottom-left corner of the screen.
class ParallaxWorld : public Group {
public:
    static constexpr int AIR_LAYERS = 20;

    /// `content` is the size of the content area, whose height sets the depth scale.
    ParallaxWorld(Size content, ParallaxOptions options);
    ~ParallaxWorld() override;

    /// The record as the world keeps it, or null when it has no `create` (no id is used then).
    WorldObject* addObject(WorldObjectSpec spec);
    WorldObject* getObject(int id) const;
    /// Takes the record's display object away and the record out of the world.
    void removeObject(int id);
    void checkObject(WorldObject& record);

    Vec3 getCameraPosition() const { return camera_; }
    /// How large a thing at `dz` behind the camera appears: 1/3 at one screen height.
    double getScaling(double dz) const;
    void moveCamera(Vec3 to);

    void setLightIntensity(double intensity);
    double getLightIntensity() const { return light_; }
    void setAirColors(Color top, Color bottom);
    std::array<Color, 2> getAirColors() const { return air_; }
    /// The colours that the air layers multiply by: the air colours, taken towards white as the
    /// air grows thicker than a clear noon's.
    std::array<Color, 2> shownAir() const;
    void setAirDensity(double density);
    double getAirDensity() const { return density_; }

    /// The records of that group that are made now, in the order they were made; nothing for a
    /// group that the world does not know. A copy, safe to walk while the world changes.
    std::optional<std::vector<WorldObject*>> getGroup(const std::string& name) const;
    void removeGroup(const std::string& name);

    /// Takes every record away, last first, and then every child. The world is not used after it.
    void dispose() override;

    /// What a display object stores for the order of drawing; 0 for one the world did not place.
    double storedDepth(const DisplayObject& object) const;
    /// All records, the air included, in the order the camera walks them backwards.
    int recordCount() const;
    const WorldObject* record(int place) const;
    /// The opacity of air layer `layer`, from 1 the nearest.
    double airOpacity(int layer) const;

private:
    struct Walk;

    void insertRecord(std::unique_ptr<WorldObject> record);
    void takeDown(WorldObject& record);
    void withdraw(WorldObject& record);
    void make(WorldObject& record);
    int childPlace(double key) const;
    void place(WorldObject& record, bool depthMoved);
    void tint(WorldObject& record);
    void processAir();
    double airThickness() const;
    void settleWalk();

    Size content_;
    double depth_;
    Vec3 camera_;
    Vec3 previous_{-1, -1, -1};
    std::vector<std::unique_ptr<WorldObject>> records_;
    /// Added while the camera walks the list; they join it when the walk is over.
    std::vector<std::unique_ptr<WorldObject>> joining_;
    std::unordered_map<int, WorldObject*> byId_;
    int nextId_ = 1;
    int walking_ = 0;
    double light_ = 1;
    double density_ = 0;
    std::array<Color, 2> air_{WHITE, WHITE};
    std::array<WorldObject*, AIR_LAYERS> layers_{};
    bool processed_ = false;
    std::map<std::string, std::vector<WorldObject*>, std::less<>> groups_;
    /// What each placed child stores, and the z of its record, by which newcomers are sorted.
    struct Depth {
        double stored = 0;
        double own = 0;
    };
    std::unordered_map<const DisplayObject*, Depth> depths_;
};

} // namespace wobbletrek
