#pragma once
// The programmer device as the host sees it on the line: it takes the bytes
// the host writes and gives back its answer frames, each with the time it
// takes before it appears. Standard C++ only, so the same device answers
// over a pseudo-terminal (the devsim program) and inside a test process.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chipmemory.h"
#include "devsimoptions.h"
#include "text/hextext.h"

struct DeviceReply {
    std::string bytes;          // empty for closeLine
    std::int64_t delayUs = 0;   // from the arrival of the request
    bool closeLine = false;     // the device goes away instead of answering
    bool hangs = false;         // the device answers nothing from here on
};

class DeviceSimulator {
public:
    // One memory area of the chip set up by "init".
    struct Area {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::uint16_t mask = 0;  // already narrowed to the programming type
        bool present() const { return static_cast<std::int32_t>(size) > 0; }
        bool holds(std::uint32_t address) const { return present() && address >= start && address - start < size; }
    };
    enum AreaIndex { kProgArea, kDataArea, kIdArea, kSignArea, kCfgArea, kAreaCount };

    explicit DeviceSimulator(DevSimOptions options);

    // Loads the chip memory file; false with error when it cannot be read.
    bool loadMemory(std::string& error);

    // Bytes as they come off the line, in any pieces; one reply per complete
    // frame (none for a frame the device is told to ignore).
    std::vector<DeviceReply> receive(std::string_view bytes);

    bool initialised() const { return m_initialised; }
    const std::array<Area, kAreaCount>& areas() const { return m_areas; }
    const ChipMemory& memory() const { return m_memory; }
    std::size_t firmwareWords() const { return m_firmware.size(); }
    // The last failure to keep the memory file, empty when none.
    const std::string& memoryError() const { return m_memoryError; }

private:
    enum class Mode { kIdle, kProg, kProgData, kRead, kUpgrade, kUpgradeData, kFunction };
    struct Answer {
        std::uint8_t code;
        std::string dataHex;
        std::int64_t extraDelayUs = 0;
    };

    std::vector<DeviceReply> takeFrames();
    DeviceReply replyTo(std::string_view frame);
    Answer handle(std::uint8_t code, const std::string& dataHex);
    Answer init(const std::string& dataHex);
    Answer program(const std::string& dataHex);
    Answer nextReadBlock();
    Answer finishFunction();
    void prepareReadBlocks();
    void persist();

    DevSimOptions m_options;
    std::string m_input;
    unsigned m_frames = 0;
    unsigned m_answers = 0;
    unsigned m_readEnds = 0;  // reads answered to their end
    bool m_hanging = false;
    Mode m_mode = Mode::kIdle;
    bool m_initialised = false;
    std::uint8_t m_progType = 0;
    std::array<Area, kAreaCount> m_areas{};
    unsigned m_function = 0;
    struct ReadBlock {
        std::string payload;    // BlockPayload as hex
        std::string errorData;  // ErrorRead data when the block holds the failing word
    };
    std::vector<ReadBlock> m_readBlocks;
    std::size_t m_nextRead = 0;
    ChipMemory m_memory;
    ChipMemory m_firmware;
    bool m_dirty = false;
    unsigned m_weakWrites = 0;  // programmings of the weak word so far
    std::string m_memoryError;
};
