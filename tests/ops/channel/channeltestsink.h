#pragma once
// Records what a channel test reports, for the tests to read back.

#include <string>
#include <vector>

#include "ops/channeltest.h"

class RecordingSink : public ChannelTestSink {
public:
    struct Line {
        std::string text;
        bool red;
        friend bool operator==(const Line&, const Line&) = default;
    };
    void message(std::string_view text, bool red) override { lines.push_back({std::string(text), red}); }
    void progress(int position, int maximum) override {
        this->position = position;
        this->maximum = maximum;
    }
    std::vector<Line> lines;
    int position = -1;
    int maximum = -1;
};
