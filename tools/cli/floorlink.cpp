#include "floorlink.h"

#include <unistd.h>

#include <QString>
#include <climits>
#include <cstring>
#include <string_view>

#include "clioptions.h"
#include "qt/joboptionsstore.h"

namespace {
// The password of a keyword text ("password=..." up to the next space, or
// quoted) or of an address ("postgresql://user:PASSWORD@host"), as the
// part of text to wipe: its start and length; length 0 when none.
std::pair<std::size_t, std::size_t> passwordIn(std::string_view text) {
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos &&
                                                     (text.starts_with("postgres") || text.starts_with("--floor="))) {
        const std::size_t at = text.find('@', scheme);
        const std::size_t colon = text.find(':', scheme + 3);
        if (at != std::string_view::npos && colon != std::string_view::npos && colon < at)
            return {colon + 1, at - colon - 1};
    }
    for (std::size_t from = text.find("password"); from != std::string_view::npos;
         from = text.find("password", from + 1)) {
        std::size_t value = from + 8;
        while (value < text.size() && text[value] == ' ') ++value;
        if (value >= text.size() || text[value] != '=') continue;
        ++value;
        while (value < text.size() && text[value] == ' ') ++value;
        std::size_t end = value;
        if (end < text.size() && text[end] == '\'') {
            for (++end; end < text.size() && text[end] != '\''; ++end)
                if (text[end] == '\\') ++end;
            end = std::min(end + 1, text.size());
        } else {
            while (end < text.size() && text[end] != ' ') ++end;
        }
        return {value, end - value};
    }
    return {0, 0};
}
}  // namespace

std::optional<CliFailure> floorConnectionText(const CliOptions& options, std::string& connection) {
    if (options.floor) {
        connection = *options.floor;
        return std::nullopt;
    }
    const JobOptionsStore settings;
    connection = settings.floorConnection().toStdString();
    if (!connection.empty()) return std::nullopt;
    return CliFailure{ExitCode::kBadInput,
                      "no production floor given: --floor \"host=... dbname=...\", or a floor chosen in the window's "
                      "settings (" + settings.iniPath().toStdString() + ", [floor] Connection)"};
}

std::string floorStationName(const CliOptions& options) {
    if (options.station) return *options.station;
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "station";
    return host;
}

bool wipeFloorPasswords(int argc, char** argv) {
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        const auto [start, length] = passwordIn(argv[i]);
        if (length == 0) continue;
        std::memset(argv[i] + start, 'x', length);
        found = true;
    }
    return found;
}
