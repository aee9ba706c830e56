#pragma once
// Between the units of "program --loop": the operator puts the next chip
// in place and presses Enter, or ends the line with q and Enter. An
// interrupt or the end of the input ends it too. Standard input is taken a
// line at a time however it arrives, so Enters sent together start as many
// units, and a q typed while a unit runs ends the line after it.

// Asks on standard error; true when the line goes on.
bool nextUnitWanted(const char* question);
