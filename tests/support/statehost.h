#pragma once
// A main window as the state sees it: real area and configuration models
// set up as the window applies a chip, and a record of every call.

#include <string>
#include <vector>

#include "chipmodels.h"
#include "session/statekeeper.h"

class FakeStateHost final : public StateHost {
public:
    ChipModels models;
    std::vector<ChipRecord> applied;
    std::vector<int> openedPorts;
    std::vector<std::string> rejections;
    bool portOpens = true;

    void applyChip(const ChipRecord& chip) override {
        applied.push_back(chip);
        models.apply(chip);
    }
    ConfigGrid& configGrid() override { return models.cfg; }
    bool openPort(int portNumber) override {
        openedPorts.push_back(portNumber);
        return portOpens;
    }
    void rejectedChip(std::string_view message) override { rejections.emplace_back(message); }
};
