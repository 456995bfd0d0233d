/// A screen with a fire layer, and a game that answers the weapons' questions as a test tells it
/// and notes every hit.
#pragma once

#include "actors/enemy.h"
#include "actors/mothership.h"
#include "actors/towers.h"
#include "actors/weapons.h"
#include "hero_fixture.h"

#include <string>
#include <vector>

namespace wobbletrek::testing {

struct HitRecord {
    Vec2 at;
    double damage = 0;
    std::string kind;
    std::optional<double> angle;
};

class FoesFixture : public HeroFixture {
protected:
    FoesFixture() : layer(stage().add<FireLayer>(sink)) { baseline = runtime.listenerCount(); }

    /// Seek answers `sought` and `flag`; or, given a beam's angle, a point `offLine` units off the
    /// beam's line when `alongBeam` is set.
    WeaponCallbacks callbacks(bool withCheck = true, bool withHit = true) {
        WeaponCallbacks made;
        made.seek =
            game.guarded([this](std::string_view kind, Vec2 at, std::optional<double> angle) {
                seekKinds.emplace_back(kind);
                if (angle && alongBeam)
                    return SeekAnswer{at + math::direction(*angle) * 100 +
                                          math::direction(*angle + 90) * offLine,
                                      flag};
                return SeekAnswer{sought, flag};
            });
        if (withCheck)
            made.check = game.guarded([this](Vec2, std::string_view kind, std::optional<double>) {
                checkKinds.emplace_back(kind);
                return struck;
            });
        if (withHit)
            made.hit = game.guarded(
                [this](Vec2 at, double damage, std::string_view kind, std::optional<double> angle) {
                    hits.push_back({at, damage, std::string(kind), angle});
                });
        return made;
    }

    Enemy& saucer(EnemyOptions options = {}) {
        if (!options.particleLayer)
            options.particleLayer = &layer;
        options.callbacks = callbacks();
        return stage().add<Enemy>(services(), options);
    }

    /// How many device channels play now.
    int soundsPlaying() const {
        int playing = 0;
        for (int channel = 0; channel < Audio::CHANNELS; ++channel)
            playing += audio.isActive(channel);
        return playing;
    }
    /// The missiles flying in a layer.
    static std::vector<Missile*> missilesIn(const Group& group) {
        std::vector<Missile*> found;
        for (DisplayObject* child : group.children())
            if (auto* missile = dynamic_cast<Missile*>(child))
                found.push_back(missile);
        return found;
    }
    int emitted(std::string_view particle) const { return sink.count(particle); }

    Owner game;
    Vec2 sought{0, 160};
    Struck flag = Struck::hero;
    Struck struck = Struck::nothing;
    bool alongBeam = false;
    double offLine = 0;
    std::vector<std::string> seekKinds;
    std::vector<std::string> checkKinds;
    std::vector<HitRecord> hits;
    FireLayer& layer;
    int baseline = 0;
};

} // namespace wobbletrek::testing
