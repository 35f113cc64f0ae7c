#pragma once

#include <functional>

// Plays the short system sound that tells the user an input was not taken.
void MessageBeep();

// Tests replace the sound with a hook (for instance a counter); returns the
// previous hook. An empty hook restores the real sound.
using BeepHook = std::function<void()>;
BeepHook SetBeepHookForTesting(BeepHook hook);
