#pragma once
// What a programming job puts on a chip, as one digest: the production log
// records it beside the image file's own SHA-256, since the areas may hold
// more than the file (a file opened over another, a serial number stamped
// in). The digest is the SHA-256 of, for each area the jobs program in the
// order program, data, identifier, configuration: a letter naming it (P, D,
// I, C), its first word address and its word count (4 bytes each, least
// significant first), then its words under the area's mask (2 bytes each,
// least significant first). The whole area counts, blank words too, so a
// job that sends only the used blocks after an erase has the digest of one
// that sends them all.

#include <string>

#include "ops/jobrequest.h"

class ChipSession;

struct ProgrammedAreas {
    bool program = false;
    bool data = false;
    bool identifier = false;
    bool configuration = false;
    ProgrammedAreas& operator|=(const ProgrammedAreas& other);
    bool any() const { return program || data || identifier || configuration; }
};

// The areas a job of kind writes; none for a job that programs nothing.
ProgrammedAreas areasProgrammedBy(JobKind kind);

// 64 lower-case hex digits; empty when areas names none the chip has.
std::string programmedWordsSha256(ChipSession& session, const ProgrammedAreas& areas);
