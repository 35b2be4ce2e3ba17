// The framework's interaction state (the tools' press, pointer, event views
// and cue, the views' leave tracking, the double-choice clock, the cursor id,
// the hand chosen by Space) is read and written directly by tools and views.
// It belongs to one run: each run starts with none of the previous run's.
#pragma once

// Puts every piece back to its value at module load.
void ResetInteractionState();
// At the run time's start: resets it now and again at the run time's stop,
// after every object of the run has gone.
void StartInteractionState();
