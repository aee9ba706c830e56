#pragma once
// What brisel18-cli's tests run it on and what one run of it gave.

#include <string>

inline const std::string kDemo = std::string(BRISEL_SOURCE_DIR) + "/data/demo/blink16f877a.hex";
inline const std::string kDatabase = std::string(BRISEL_SOURCE_DIR) + "/data/DataChip.cfg";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};
