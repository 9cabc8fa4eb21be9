// The game's item classes, registered by name so that saves can re-create them.
#pragma once

// Registers the twenty-six item classes and installs the game's inventories in the shadow
// entities; main calls it once at start, beside RegisterGameScenes.
void RegisterGameItems();
