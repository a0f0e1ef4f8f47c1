#pragma once

#include <string_view>

#include "shell/startup/music_manager.h"

namespace engine {
class AudioSource;
}

// The board's sounds, through the root's audio service. Named sounds keep a
// minimum gap between two plays (a flock taking off plays one flap, not
// twenty); everything is silent while the player has switched sound off. A
// gameplay scene booted without the root (tests, tools) plays them on the
// same sources with the same gaps.
namespace puzzle {

using shell::NameMusic;

// The gap of a named sound without the root, seconds of game time.
float GapOf(NameMusic name);

// A named sound on the bird's own `source`; with the root, a caller without
// a source plays it as an effect sound.
void PlayOneShot(NameMusic name, std::string_view clip, engine::AudioSource* source);
// A clip played once on a source of its own (an obstacle's) at `volume`, so
// it overlaps the board's other sounds; without a source, an effect sound.
void PlayOneShot(std::string_view clip, engine::AudioSource* source, float volume = 1);
// An effect sound.
void PlaySingle(std::string_view clip);
// The win jingle: it needs music switched on as well as sound.
void PlayWinSound();

}  // namespace puzzle
