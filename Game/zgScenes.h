// The game's scene classes, registered by name for "-scene" and successors found by name.
#pragma once

// Fills the engine's scene registry; main calls it once at start.
void RegisterGameScenes();
