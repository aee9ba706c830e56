#pragma once
// The devsim program started by a test with its options, and stopped when
// the object goes: the one programmer behind a device line, or one of a
// folder's programmers.

#include <chrono>
#include <string>
#include <vector>

#include "childprocess.h"

// devsim prints its terminal's path as its first line, once the terminal is
// there to open; its later lines say what it was told to do (hang, close).
class DevsimProcess {
public:
    // args are devsim's options. Returns once devsim has named its terminal
    // or has failed.
    explicit DevsimProcess(const std::vector<std::string>& args);
    // The terminal's path; empty when devsim did not start.
    const std::string& slavePath() const { return m_path; }
    // Waits until devsim prints a line holding text; false when it does not
    // within patience (or ends first).
    bool says(const std::string& text, std::chrono::milliseconds patience);

private:
    ChildProcess m_process;
    std::string m_path;
};
