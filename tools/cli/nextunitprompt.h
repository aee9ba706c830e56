#pragma once
// Between the units of "program --loop": the operator puts the next chip
// in place and presses Enter, or ends the line with q and Enter. An
// interrupt or the end of the input ends it too.

// Asks on standard error; true when the line goes on.
bool nextUnitWanted(const char* question);
