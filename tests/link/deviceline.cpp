/*
 * Builds the line a device test talks over: either a simulator object joined to a fake port and
 * clock, or a child process reached through its terminal in real time. makeDeviceLine picks one by
 * kind, and both take the same argument list. In process, a write on the port calls the simulator
 * and its replies are queued on that port with a delay. On the terminal, open() has to succeed
 * before the line is handed out.
 */
#include "deviceline.h"

#include <gtest/gtest.h>

#include "childprocess.h"
#include "devicesimulator.h"
#include "fakelineport.h"
#include "link/steadylinkclock.h"
#include "posixserialport.h"

namespace {

class InProcessLine : public DeviceLine {
public:
    explicit InProcessLine(const DevSimOptions& options) : m_device(options) {
        std::string error;
        EXPECT_TRUE(m_device.loadMemory(error)) << error;
        // The handler keeps this, so the line must stay at the address it was built at;
        // makeDeviceLine creates it on the heap.
        m_port.onWrite = [this](std::string_view bytes) {
            // Reply delays are in microseconds and the port takes milliseconds, so they are
            // rounded up: 1000 gives 1 ms and 1001 gives 2, and no reply comes early.
            for (const DeviceReply& reply : m_device.receive(bytes)) {
                // The device going away looks to the host like a port that
                // fails, as a pseudo-terminal does when its master closes.
                if (reply.closeLine) m_port.setFailReads(true);
                else m_port.deliver(reply.bytes, (reply.delayUs + 999) / 1000);
            }
        };
    }
    SerialPort& port() override { return m_port; }
    LinkClock& clock() override { return m_clock; }

private:
    FakeClock m_clock;
    FakeLinePort m_port{m_clock};
    DeviceSimulator m_device;
};

class PtyLine : public DeviceLine {
public:
    explicit PtyLine(const std::vector<std::string>& args) : m_process(commandLine(args), ChildProcess::Stream::kStdout) {}
    bool open() {
        if (!m_process.started()) return false;
        // Empty text is part of any line, so the search sets no condition, and what comes back is
        // taken whole as the terminal's path.
        const std::string path = m_process.lineContaining("");
        std::string error;
        if (path.empty() || !m_port.open(path, error)) {
            ADD_FAILURE() << "devsim gave no usable terminal: " << path << " " << error;
            return false;
        }
        return true;
    }
    SerialPort& port() override { return m_port; }
    LinkClock& clock() override { return m_clock; }

private:
    static std::vector<std::string> commandLine(const std::vector<std::string>& args) {
        std::vector<std::string> all{BRISEL_DEVSIM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    // Members are destroyed in reverse order, so the port goes before the process whose terminal
    // it has open.
    ChildProcess m_process;
    PosixSerialPort m_port;
    SteadyLinkClock m_clock;
};

}  // namespace

std::unique_ptr<DeviceLine> makeDeviceLine(LineKind kind, const std::vector<std::string>& args) {
    if (kind == LineKind::kPty) {
        auto line = std::make_unique<PtyLine>(args);
        if (!line->open()) return nullptr;
        return line;
    }
    std::string error;
    const auto options = parseDevSimOptions(args, error);
    if (!options) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return std::make_unique<InProcessLine>(*options);
}
