#include "deviceline.h"

#include <gtest/gtest.h>

#include "posixserialport.h"
#include "simulatedserialport.h"

namespace {

class InProcessLine : public DeviceLine {
public:
    explicit InProcessLine(const DevSimOptions& options) {
        std::string error;
        EXPECT_TRUE(m_port.startDevice(options, error)) << error;
    }
    SerialPort& port() override { return m_port; }
    LinkClock& clock() override { return m_clock; }

private:
    SimulatedClock m_clock;
    SimulatedSerialPort m_port{m_clock};
};

class PtyLine : public DevsimLine {
public:
    using DevsimLine::DevsimLine;
    SerialPort& port() override { return m_port; }

protected:
    bool openPort(const std::string& path, std::string& error) override { return m_port.open(path, error); }

private:
    PosixSerialPort m_port;
};

std::unique_ptr<DeviceLine> makeInProcessLine(const std::vector<std::string>& args) {
    std::string error;
    const auto options = parseDevSimOptions(args, error);
    if (!options) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return std::make_unique<InProcessLine>(*options);
}

}  // namespace

const LineMaker kInProcessLine{"InProcess", makeInProcessLine, false};
const LineMaker kDevsimPtyLine{"DevsimOverPty", makeDevsimLine<PtyLine>, true};

bool DevsimLine::open() {
    std::string error;
    if (m_process.slavePath().empty() || !openPort(m_process.slavePath(), error)) {
        ADD_FAILURE() << "devsim gave no usable terminal: " << m_process.slavePath() << " " << error;
        return false;
    }
    return true;
}
