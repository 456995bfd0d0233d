/*
 * Holds the table of sounds and feeds it, with the table of channels, to the mixer and the device.
 * loadSounds() is the way in: it asks soundExtension() once for the platform's file type, sets up
 * the channels, then joins each stem in the table to that extension and registers the result under
 * the sound's id. The tables are constant, so a new sound needs only a row here and a new size in
 * both the declaration and the definition.
 */
#include "shell/catalogue.h"

#include <string>

namespace wobbletrek {

// A row without a third value plays at the default gain of 1, as the menu loop does; the others
// range from 0.1 for quiet ambience to 2. Each stem ends in its dot, because the extension is
// added without one. The size is part of the type: a row too many does not compile, but a row too
// few would leave an entry with an empty id and stem.
const std::array<CatalogueEntry, 52> SOUND_CATALOGUE{{
    {"MENULOOP_INDEX", "media/sounds/music/menu_loop."},
    {"GAMELOOP_INDEX", "media/sounds/music/game_loop.", 1.85},
    {"GAMEOVERLOOP_INDEX", "media/sounds/music/gameover_loop."},
    {"STORM_LOOP_INDEX", "media/sounds/ambient/loops/thunderstorm.", 0.35},
    {"RAIN_LOOP_INDEX", "media/sounds/ambient/loops/rain.", 0.35},
    {"WIND_LOOP_INDEX", "media/sounds/ambient/loops/wind.", 0.45},
    {"FORESTDAY_LOOP_INDEX", "media/sounds/ambient/loops/forest_day.", 0.1},
    {"FORESTNIGHT_LOOP_INDEX", "media/sounds/ambient/loops/forest_night.", 0.1},
    {"JUNGLEDAY_LOOP_INDEX", "media/sounds/ambient/loops/jungle_day.", 0.15},
    {"JUNGLENIGHT_LOOP_INDEX", "media/sounds/ambient/loops/jungle_night.", 0.15},
    {"SWAMP_LOOP_INDEX", "media/sounds/ambient/loops/swamp.", 0.15},
    {"DESERT_LOOP_INDEX", "media/sounds/ambient/loops/desert.", 0.1},
    {"MOUNTAIN_LOOP_INDEX", "media/sounds/ambient/loops/mountain.", 0.2},
    {"THUNDER_SOUND_INDEX", "media/sounds/ambient/fx/thunder.", 1.5},
    {"CROWD_SOUND_INDEX", "media/sounds/fx/smallcrowd01."},
    {"MISSILELAUNCH_SOUND_INDEX", "media/sounds/fx/missilelaunch01.", 0.85},
    {"MISSILEENGINE01_SOUND_INDEX", "media/sounds/fx/missileengine01.", 0.85},
    {"MISSILEENGINE02_SOUND_INDEX", "media/sounds/fx/missileengine02.", 0.85},
    {"MISSILEEXPLOSION01_SOUND_INDEX", "media/sounds/fx/missileexplosion01.", 0.75},
    {"LASERBEAM_SOUND_INDEX", "media/sounds/fx/laserbeam01.", 0.65},
    {"COIN_SOUND_INDEX", "media/sounds/fx/collect04.", 0.65},
    {"CRYSTAL_SOUND_INDEX", "media/sounds/fx/crystal01.", 0.8},
    {"FLOWER_SOUND_INDEX", "media/sounds/fx/flower01."},
    {"COMBO_SOUND_INDEX", "media/sounds/fx/combo01."},
    {"BOOST_SOUND_INDEX", "media/sounds/fx/propulsionthrust01.", 0.85},
    {"MILITARYALARM_SOUND_INDEX", "media/sounds/fx/militaryalarm01."},
    {"DAMAGEALARM_SOUND_INDEX", "media/sounds/fx/alarm01.", 0.75},
    {"CHARTELEPORT_SOUND_INDEX", "media/sounds/fx/teleport01."},
    {"CHARDESTROYED_SOUND_INDEX", "media/sounds/fx/explosion01.", 1.5},
    {"SHIELDACTIVATED_SOUND_INDEX", "media/sounds/fx/shield01.", 0.3},
    {"CLOAKACTIVATED_SOUND_INDEX", "media/sounds/fx/cloak01.", 0.5},
    {"MAGNETACTIVATED_SOUND_INDEX", "media/sounds/fx/magnet01.", 1.35},
    {"CRYSTALPOWER_SOUND_INDEX", "media/sounds/fx/crystalpower01."},
    {"LIFECOLLECTED_SOUND_INDEX", "media/sounds/fx/powerup02.", 1.5},
    {"BUTTON_SOUND_INDEX", "media/sounds/gui/button01."},
    {"PLAY_SOUND_INDEX", "media/sounds/gui/ascending01."},
    {"HIGHSCORE_SOUND_INDEX", "media/sounds/gui/highscore01."},
    {"UNLOCK_SOUND_INDEX", "media/sounds/gui/unlock02."},
    {"PROGRESS_SOUND_INDEX", "media/sounds/gui/progress01."},
    {"NOTIFICATION_SOUND_INDEX", "media/sounds/gui/notification01."},
    {"HIT_SOUND_INDEX", "media/sounds/gui/hit01."},
    {"LEVELREACHED_SOUND_INDEX", "media/sounds/gui/poof01."},
    {"REWARDBELL_SOUND_INDEX", "media/sounds/gui/rewardbell01."},
    {"CHARACTER_YUPPIE_SOUND_INDEX", "media/sounds/voices/character/yuppie.", 1.5},
    {"CHARACTER_YAHAHA_SOUND_INDEX", "media/sounds/voices/character/yahahahaha."},
    {"CHARACTER_NOOOOO_SOUND_INDEX", "media/sounds/voices/character/nooooo.", 0.5},
    {"CHARACTER_ANGRY_SOUND_INDEX", "media/sounds/voices/character/angry.", 0.75},
    {"CHARACTER_HI_SOUND_INDEX", "media/sounds/voices/character/hi."},
    {"MOTHERSHIP_SINGING_SOUND_INDEX", "media/sounds/voices/mothership/singing."},
    {"MOTHERSHIP_QUESTIONING_SOUND_INDEX", "media/sounds/voices/mothership/questioning.", 1.5},
    {"MOTHERSHIP_LAUGHING_SOUND_INDEX", "media/sounds/voices/mothership/laughing.", 2},
    {"MOTHERSHIP_ANGRY_SOUND_INDEX", "media/sounds/voices/mothership/angry."},
}};

// The extension comes without a dot. The view refers to a string literal, so it may be kept for as
// long as the caller likes.
std::string_view soundExtension(Platform platform) {
    return platform == Platform::android || platform == Platform::windows ? "ogg" : "mp4";
}

// The mixer is initialised before anything is reserved or registered with it.
void loadSounds(Mixer& mixer, Device& device) {
    const std::string_view extension = soundExtension(device.platform());
    mixer.init({.background = true});
    // Walking the array in order is what gives each channel its number, so reordering CHANNELS
    // renumbers them. The name goes to both mixer and device and must be the same in each.
    for (const ChannelSetup& channel : CHANNELS) {
        mixer.reserveChannel(channel.name);
        // The kind picks the device's list, and with it the level the channel follows: "ambient"
        // counts as sound, and only "music01" and "music02" as music.
        if (channel.kind == ChannelKind::music)
            device.addMusicChannel(channel.name);
        else
            device.addSoundChannel(channel.name);
    }
    // On Android "GAMELOOP_INDEX" becomes "media/sounds/music/game_loop.ogg" with gain 1.85; where
    // the extension is "mp4" only the ending differs. A missing file does not show here.
    for (const CatalogueEntry& entry : SOUND_CATALOGUE)
        mixer.addSound(entry.id, {.path = std::string(entry.stem) + std::string(extension),
                                  .gain = entry.gain});
}

} // namespace wobbletrek
