// The game's scene classes, registered by name for "-scene" and successors found by name.
#pragma once

// The sector a new game (and a skipped comic) starts in, and the game menu.
inline constexpr char16_t kFirstSectorScene[] = u"TzsS_0001";
inline constexpr char16_t kGameMenuScene[] = u"TzsGameMenu";

// Fills the engine's scene registry; main calls it once at start.
void RegisterGameScenes();
