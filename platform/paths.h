// Per-user directories on Linux (XDG base directories). LUMORA_CONFIG_DIR and
// LUMORA_STATE_DIR override them, so tests never touch the user's own files.
#pragma once

#include <string>

// $LUMORA_CONFIG_DIR, else $XDG_CONFIG_HOME/lumora, else ~/.config/lumora.
std::string ConfigDir();
// $LUMORA_STATE_DIR, else $XDG_STATE_HOME/lumora, else ~/.local/state/lumora.
std::string StateDir();
// Creates the directories leading to `path` (mode 0700); false when that fails.
bool EnsureParentDir(const std::string& path);
