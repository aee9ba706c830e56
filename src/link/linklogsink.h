#pragma once
// Receiver of the debug log lines of the traffic (Windows-1251 text, one
// frame per line). The core prints nothing itself.

#include <string_view>

class LinkLogSink {
public:
    virtual ~LinkLogSink() = default;
    virtual void addLine(std::string_view line) = 0;
};
