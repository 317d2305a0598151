// The game's frame loop, once the first scene is loaded: in the window when one is open (real
// time, or fixed steps for a screenshot), else headless on fixed steps, as fast as they go or
// paced to the wall clock. A --screenshot run stops at its second and writes that frame, drawn
// in the window or, without one, offscreen.
#pragma once

#include <cstdint>
#include <filesystem>

#include "apps/timberpaw/options.h"
#include "engine/result.h"

namespace tp {

class GameWindow;
class PosixDevice;
class SimAdNetwork;
class World;

struct GameLoop {
    World& world;
    PosixDevice& device;
    SimAdNetwork& ads;
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    GameWindow* window = nullptr;  // nullptr: headless
};

// Returns the frames run; an error (said in one sentence) when the screenshot could not be
// rendered or written.
Result<std::int64_t> runGameLoop(const Options& options, GameLoop& loop);

}  // namespace tp
