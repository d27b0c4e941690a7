// Resignation and draw offers: after each search for its own move, and
// before printing that move, the engine decides from the value and the
// material whether to resign or to offer a draw. Apart from one material
// rule both decisions wait for a run of hopeless or drawish values.
#pragma once

struct SearchRecord;

// `value` is the engine's value of the move it is about to play, from its
// own side. Prints the resignation or the offer in the form of the mode.
void ConsiderResignOrDrawOffer(SearchRecord* record, int value);

// Hands `word` to the speech helper when speech is on; the outcome is ignored.
void Speak(const char* word);

// Writes the audible alarm character when one is set.
void SoundAlarm();
