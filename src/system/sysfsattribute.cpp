#include "system/sysfsattribute.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

std::optional<std::string> readAttribute(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool writeAttribute(const std::string& path, const std::string& value, std::string& error) {
    // A sysfs store takes the value from the first write; a buffered stream
    // could split it or report the kernel's refusal only at close.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const ssize_t written = ::write(fd, value.data(), value.size());
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written != static_cast<ssize_t>(value.size()) || !closed) {
        error = written < 0 ? std::strerror(writeError) : "short write";
        return false;
    }
    return true;
}
