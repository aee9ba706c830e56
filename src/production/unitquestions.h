#pragma once
// The questions a programming job may put to the operator, found from the
// image before anything is sent, so that a station asks them once for a
// whole round of programmers instead of once a programmer mid-job: a
// configuration that locks the chip, and an image word of its own where the
// chip keeps its factory calibration word.

#include <cstdint>
#include <optional>
#include <vector>

#include "config/protection.h"
#include "ops/jobrequest.h"

class ChipSession;

struct UnitQuestions {
    // The protecting options the jobs would program; empty: none.
    std::vector<ProtectionChoice> protection;
    // The image's word at the chip's calibration word, where the jobs
    // program the program area and the image holds a word there.
    struct Calibration {
        std::uint32_t address = 0;
        std::uint16_t imageWord = 0;
    };
    std::optional<Calibration> calibration;
};

UnitQuestions unitQuestions(const ChipSession& session, const std::vector<JobRequest>& program);
