#include "production/serialjournal.h"

#include <charconv>
#include <map>

#include "production/csvtext.h"

namespace {
struct EventName {
    SerialEvent event;
    const char* name;
};
constexpr EventName kEvents[] = {{SerialEvent::kOpened, "opened"},
                                 {SerialEvent::kTaken, "taken"},
                                 {SerialEvent::kPassed, "passed"},
                                 {SerialEvent::kFailed, "failed"}};

const char* nameOf(SerialEvent event) {
    for (const EventName& e : kEvents)
        if (e.event == event) return e.name;
    return "";
}

bool eventNamed(std::string_view name, SerialEvent& event) {
    for (const EventName& e : kEvents)
        if (name == e.name) {
            event = e.event;
            return true;
        }
    return false;
}

bool serialOf(const std::string& text, std::uint64_t& serial) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, serial);
    return !text.empty() && ec == std::errc() && stop == end;
}
}  // namespace

std::filesystem::path serialJournalPath(const std::filesystem::path& counterFile) {
    std::filesystem::path journal = counterFile;
    journal += ".journal";
    return journal;
}

std::string serialJournalHeader() { return "utc_time,event,serial,port"; }

std::string serialJournalLine(const std::string& utcTime, SerialEvent event, std::uint64_t serial,
                              const std::string& port) {
    return csvField(utcTime) + ',' + nameOf(event) + ',' + std::to_string(serial) + ',' + csvField(port);
}

SerialAccount accountSerials(std::string_view journal, std::uint64_t counterNext) {
    struct State {
        SerialEvent last = SerialEvent::kTaken;
        std::string utcTime;
        std::string port;
    };
    std::map<std::uint64_t, State> states;
    for (std::size_t at = 0; at < journal.size();) {
        std::size_t end = journal.find('\n', at);
        if (end == std::string_view::npos) end = journal.size();
        std::string_view line = journal.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> fields = csvFields(line);
        SerialEvent event{};
        std::uint64_t serial = 0;
        // The header, and anything else no run of ours wrote, tell nothing.
        if (fields.size() != 4 || !eventNamed(fields[1], event) || !serialOf(fields[2], serial)) continue;
        if (event == SerialEvent::kOpened) {
            // The counter held serial: no number from it up had reached a chip.
            for (auto it = states.lower_bound(serial); it != states.end();)
                it = it->second.last == SerialEvent::kTaken ? states.erase(it) : std::next(it);
            continue;
        }
        State& state = states[serial];
        state.last = event;
        if (event == SerialEvent::kTaken) state = {event, fields[0], fields[3]};
    }
    SerialAccount account;
    for (const auto& [serial, state] : states) {
        if (state.last == SerialEvent::kPassed) ++account.passed;
        else if (state.last == SerialEvent::kTaken) account.unexplained.push_back({serial, state.utcTime, state.port});
        else if (serial < counterNext) account.unused.push_back(serial);
    }
    return account;
}
