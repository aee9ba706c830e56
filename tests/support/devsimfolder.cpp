#include "devsimfolder.h"

void DevsimFolder::plug(const std::string& link, const std::vector<std::string>& args) {
    std::vector<std::string> options{"--link", (dir() / link).string()};
    options.insert(options.end(), args.begin(), args.end());
    m_programmers.push_back(std::make_unique<DevsimProcess>(options));
    m_ready = m_ready && !m_programmers.back()->slavePath().empty();
}

void DevsimFolder::unplug(int n) { m_programmers.at(static_cast<std::size_t>(n - 1)).reset(); }
