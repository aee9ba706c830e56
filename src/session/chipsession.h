#pragma once
// The current chip and its memory: the chip record (CurrentChip), the four
// area models and the configuration grid. One session lives as long as its
// front end (the main window, a command-line run, a test); the views, the
// image files, the state file and the device steps all work on the same
// models through it. The record says which areas are present; an absent
// area's model exists but is never touched.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipfacts.h"
#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/areaimage.h"

class ChipSession {
public:
    // The four area models in the order a run of words is offered to them.
    enum Area { kProg, kData, kId, kSign, kAreaCount };

    ChipSession() = default;
    ChipSession(const ChipSession&) = delete;
    ChipSession& operator=(const ChipSession&) = delete;

    // CurrentChip: the zero record until a chip is applied.
    const ChipRecord& chip() const { return m_chip; }

    // Makes record the current chip and sets its present areas up in the
    // order a chip is applied (program, data, configuration, identifier,
    // signature): each area blank at its start, size and mask, the grid with
    // the record's editor lines, trimmed, blank ones left out. Returns the
    // failing models' texts in that order, empty when all went well; the
    // models that did not fail are set up all the same. A record whose areas
    // cannot exist (ChipRecord::areaError) is refused whole: its text is the
    // only error and the session stays as it was.
    std::vector<std::string> applyChip(const ChipRecord& record);

    // The database's facts beside its records; the current chip and each
    // chip applied afterwards take theirs by name.
    void setFactsTable(ChipFactsTable table);
    // The current chip's facts: empty ones for a chip without an entry.
    const ChipFacts& facts() const { return m_facts; }
    // The facts of every chip of the database, for telling which one a
    // device ID read names.
    const ChipFactsTable& factsTable() const { return m_factsTable; }

    AreaImage& area(Area view) { return m_areas[view]; }
    const AreaImage& area(Area view) const { return m_areas[view]; }
    ConfigGrid& config() { return m_config; }
    const ConfigGrid& config() const { return m_config; }

    // The four area models, each null unless the chip has that area.
    std::array<AreaImage*, kAreaCount> presentAreas();
    // The configuration grid, or null unless the chip has the area.
    ConfigGrid* presentConfig();

    // One step of a walk on an area model or on the configuration grid: false
    // when the model failed. allInside / outside say whether it took every
    // word.
    using AreaStep = std::function<bool(AreaImage& area, Area view, bool& allInside)>;
    using ConfigStep = std::function<bool(ConfigGrid& grid, bool& outside)>;
    struct WalkResult {
        // Some present area took every word of the text.
        bool taken = false;
        // The failing model's text; empty when nothing failed.
        std::string error;
    };
    // The walk every consumer of a run of words shares (loading, reading,
    // verifying, blank checks): the present areas in the order program,
    // data, identifier, signature, then the configuration grid. The first
    // that takes the whole text ends it, as does the first failure.
    WalkResult walkAreas(const AreaStep& areaStep, const ConfigStep& configStep);

    struct PlaceResult {
        // Every word of the text went into some present area or the
        // configuration grid (also true when a model failed: a failure is
        // no data loss, it has a message of its own).
        bool placed = true;
        // The failing model's text; empty when nothing failed.
        std::string error;
        // The words no area and not the grid took, and the address of the
        // first of them; 0 and 0 when placed.
        std::uint32_t lostWords = 0;
        std::uint32_t firstLost = 0;
    };
    // Offers a run of words to the present areas in walk order; the first
    // area that takes the whole text ends the walk. Areas that take part of
    // it keep that part, so a run split between an area and the grid loses
    // nothing; every word that none of them took is counted.
    PlaceResult placeData(std::string_view text);

private:
    ChipRecord m_chip;
    ChipFactsTable m_factsTable;
    ChipFacts m_facts;
    std::array<AreaImage, kAreaCount> m_areas;
    ConfigGrid m_config;
};
