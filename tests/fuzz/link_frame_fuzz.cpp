// Feeds arbitrary bytes to the three places where line bytes and frame data
// are taken apart: the host's frame receiver (as if the device had sent the
// bytes), the decoder of a "Data" block payload (the bytes as hex text), and
// the simulated device's receiver. None may crash or hang, and whatever they
// accept must be well formed for the code that takes it next.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "devicesimulator.h"
#include "fakelineport.h"
#include "link/blockpayload.h"
#include "link/devicelink.h"
#include "link/linkframe.h"
#include "text/hextext.h"

namespace {
void check(bool condition) {
    if (!condition) std::abort();
}

bool upperHex(std::string_view text) {
    for (const char c : text)
        if (HexDigitValue(c) < 0 || (c >= 'a' && c <= 'f')) return false;
    return true;
}

void receiveAll(std::string_view bytes) {
    SimulatedClock clock;
    SimulatedLine port(clock);
    FakePump pump;
    LinkFlags flags;
    FakeLogSink log;
    DeviceLink link(port, clock, pump, flags);
    link.setLogSink(&log);
    flags.DebugLevel = bytes.empty() ? 1 : static_cast<std::uint8_t>(1 + (bytes[0] & 1));
    port.deliver(bytes);
    // Every round takes at least one byte or ends on silence; a round that
    // got only noise ends as nothing while bytes may still wait.
    for (std::size_t round = 0; round <= bytes.size(); ++round) {
        const LinkAnswer answer = link.ReadAnswer();
        if (answer.result == kReceiveNothing && port.pending() == 0) break;
        check(answer.result == kReceived || answer.result == kReceiveChannelFault ||
              answer.result == kReceiveUnknownAnswer || answer.result == kReceiveNothing);
        if (answer.result != kReceived) continue;
        check(!answer.mnemonic.empty());
        if (answer.mnemonic == "Data") {
            check(isDataTextShape(answer.data) && upperHex(answer.data));
        } else {
            check(answer.data.size() % 2 == 0 && upperHex(answer.data));
        }
    }
    check(port.pending() == 0);
}

void decodePayload(std::string_view text) {
    DataText decoded;
    if (!DecodeBlock(text, decoded)) {
        check(decoded.empty());
        return;
    }
    check(isDataTextShape(decoded) && upperHex(decoded));
    // Encoding in the payload's own format gives the payload back.
    const int format = text.substr(6, 2) == "01" ? kBlockFormatByte : kBlockFormatWord;
    std::string payload;
    check(EncodeBlock(decoded, format, payload));
    std::string upper(text);
    for (char& c : upper) c = UpperChar(c);
    check(payload == upper);
}

void feedDevice(std::string_view bytes) {
    DeviceSimulator device{DevSimOptions{}};
    for (const DeviceReply& reply : device.receive(bytes)) check(TestFrame(reply.bytes) == kFrameValid);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    receiveAll(bytes);
    decodePayload(bytes);
    feedDevice(bytes);
    return 0;
}
