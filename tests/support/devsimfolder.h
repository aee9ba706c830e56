#pragma once
// A test's own folder with devsim programmers in it: each started on a
// pseudo-terminal whose link is in the folder, all stopped, and the folder
// removed, when the object goes.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devsimprocess.h"
#include "scratchdir.h"

class DevsimFolder {
public:
    const std::filesystem::path& dir() const { return m_scratch.path(); }

    // Starts one more programmer, its link dir()/link and args its further
    // options (a memory file, faults). Programmers are numbered from 1 in
    // the order they are plugged, whether they started or not.
    void plug(const std::string& link, const std::vector<std::string>& args);
    // True when every programmer plugged started and named its terminal.
    bool ready() const { return m_ready; }
    // The nth programmer's terminal (/dev/pts/N); empty when it did not start.
    const std::string& terminal(int n) const { return at(n).slavePath(); }
    // Ends the nth programmer at once, as a pulled cable would.
    void unplug(int n);
    // Waits until the nth programmer says something holding text; false
    // when it does not within half a minute.
    bool says(int n, const std::string& text) { return at(n).says(text, std::chrono::seconds(30)); }

private:
    DevsimProcess& at(int n) const { return *m_programmers.at(static_cast<std::size_t>(n - 1)); }

    // Declared first, so that the programmers have ended before it goes.
    ScratchDir m_scratch;
    std::vector<std::unique_ptr<DevsimProcess>> m_programmers;
    bool m_ready = true;
};
