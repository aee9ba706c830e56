#pragma once
// A main window as the state sees it: applying a chip makes it the state's
// session's chip, as the window does, and every call is recorded.

#include <string>
#include <vector>

#include "session/statekeeper.h"

class FakeStateHost final : public StateHost {
public:
    explicit FakeStateHost(ShellState& state) : m_state(state) {}

    std::vector<ChipRecord> applied;
    std::vector<int> openedPorts;
    std::vector<std::string> rejections;
    bool portOpens = true;

    void applyChip(const ChipRecord& chip) override {
        applied.push_back(chip);
        m_state.session.applyChip(chip);
    }
    bool openPort(int portNumber) override {
        openedPorts.push_back(portNumber);
        return portOpens;
    }
    void rejectedChip(std::string_view message) override { rejections.emplace_back(message); }

private:
    ShellState& m_state;
};
