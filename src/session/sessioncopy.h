#pragma once
// A second session holding what the first holds: the same chip, its facts
// and every present area's image and configuration words. Each programmer
// of a production station works on a copy of the window's session, since
// a unit's serial number is stamped into the image it programs.

class ChipSession;

// Makes to a copy of from (whose read positions move). False when to would
// not take the chip or its words; to is then of no use.
bool copySession(ChipSession& from, ChipSession& to);
