#include "devsimprocess.h"

namespace {

std::vector<std::string> devsimCommand(const std::vector<std::string>& args) {
    std::vector<std::string> all{BRISEL_DEVSIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

DevsimProcess::DevsimProcess(const std::vector<std::string>& args)
    : m_process(devsimCommand(args), ChildProcess::Stream::kStdout) {
    if (m_process.started()) m_path = m_process.lineContaining("");
}

bool DevsimProcess::says(const std::string& text, std::chrono::milliseconds patience) {
    return !m_process.lineContaining(text, patience).empty();
}
