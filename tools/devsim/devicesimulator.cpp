/*
 * Turns raw line bytes into timed answer frames of a simulated programmer. Bytes gather in one
 * input buffer, are cut into frames, pass the fault options and reach a command handler whose
 * answer is framed again. A mode kept between frames decides which commands are in order: chip
 * programming, reading and functions need an accepted init first, and programming and functions
 * start only on a following kYesPrm. Programmed words stay in memory until kStop or a chip erase
 * saves them, and loadMemory belongs before the first frame, since it replaces the chip's
 * contents.
 */
#include "devicesimulator.h"

#include <utility>

#include "link/blockpayload.h"
#include "link/linkframe.h"
#include "link/linkprotocol.h"

namespace {
using namespace linkcode;

// 10 bits a byte (start, 8 data, stop) at 19200 baud.
constexpr std::int64_t kByteTimeUs = 10 * 1000000 / 19200;

// Hex digits of the "init" fields in the order they arrive.
constexpr int kInitWidths[] = {2, 6, 6, 4, 6, 6, 4, 6, 2, 4, 6, 2, 4, 6, 2, 4};
// The sum of the widths above: 2 for the type, 16 for each of the first two areas and 12 for each
// of the other three, so 2 + 32 + 36 = 70.
constexpr std::size_t kInitDigits = 70;

enum ProgType : std::uint8_t { kBaseline = 0x01, kMidRange = 0x02, kEnhanced = 0x03, kPic18 = 0x04, kService = 0xFF };

// The bits a program word of the core can hold.
std::uint16_t coreMask(std::uint8_t progType) {
    // Mid-range, enhanced and unlisted types share the 14-bit default.
    switch (progType) {
        case kBaseline:
            return 0x0FFF;
        case kPic18:
            return 0xFFFF;
        default:
            return 0x3FFF;
    }
}

// pos must not lie past the end of text, or substr throws. The parse error flag is dropped, so
// callers get only the value.
std::uint32_t hexAt(std::string_view text, std::size_t pos, std::size_t digits) {
    return HexToValue(text.substr(pos, digits)).value;
}

std::string errorData(std::uint32_t address, std::uint16_t value) {
    std::string out;
    AppendHex(out, address, 6);
    AppendHex(out, value, 4);
    return out;
}
}  // namespace

DeviceSimulator::DeviceSimulator(DevSimOptions options) : m_options(std::move(options)) {}

// The file is loaded first because load clears the memory and would wipe the calibration. Placing
// calibration words does not mark the memory dirty, so they reach the file only with a later save.
bool DeviceSimulator::loadMemory(std::string& error) {
    if (!m_options.memoryPath.empty() && !m_memory.load(m_options.memoryPath, error)) return false;
    // The factory's calibration, unless the kept memory holds the word.
    for (const auto& [address, word] : m_options.calibration)
        if (!m_memory.holds(address)) m_memory.setWord(address, word);
    return true;
}

std::vector<DeviceReply> DeviceSimulator::receive(std::string_view bytes) {
    m_input.append(bytes);
    return takeFrames();
}

// Cuts as many complete frames as the buffer holds and leaves an unfinished one for the next call.
std::vector<DeviceReply> DeviceSimulator::takeFrames() {
    std::vector<DeviceReply> replies;
    for (;;) {
        const auto start = m_input.find(kFrameStart);
        // Noise before a frame start is dropped, and with no start in sight the whole buffer goes.
        m_input.erase(0, start == std::string::npos ? m_input.size() : start);
        if (m_input.size() < 2) break;
        // Without the unsigned cast a length byte above 127 could turn negative and spoil the
        // size.
        const std::size_t need = static_cast<unsigned char>(m_input[1]) + kFrameOverhead;
        // A length byte above 251 never makes a frame: the whole piece is
        // bad and the host is asked to send again.
        const std::size_t take = need > kMaxFrameSize ? m_input.size() : need;
        if (m_input.size() < take) break;
        DeviceReply reply = replyTo(std::string_view(m_input).substr(0, take));
        // replyTo looks straight into m_input, so the frame may be removed only after it returns.
        m_input.erase(0, take);
        if (reply.closeLine) {
            replies.push_back(std::move(reply));
            break;
        }
        // A reply without bytes is normally dropped, but the one that begins a hang is passed on
        // so that the caller can report it.
        if (!reply.bytes.empty() || reply.hangs) replies.push_back(std::move(reply));
    }
    return replies;
}

// The order of the checks decides which fault wins: a hang, then closing, then silence, then
// RequestSE. Every frame is counted first, even one that is damaged or ignored, so the Nth frame
// means the Nth to arrive.
DeviceReply DeviceSimulator::replyTo(std::string_view frame) {
    DeviceReply reply;
    ++m_frames;
    if (m_hanging) return reply;
    if (m_options.closeAfter != 0 && m_frames == m_options.closeAfter) {
        reply.closeLine = true;
        return reply;
    }
    // A silenced frame is not processed either, so the mode stays as it was. With 3, frames 3, 6
    // and 9 get no answer.
    if (m_options.silenceEvery != 0 && m_frames % m_options.silenceEvery == 0) return reply;

    // This answer stands both when the fault is due and when the frame does not parse. In either
    // case handle is not called, so the host can send the same frame again.
    Answer answer{kRequestSE, {}};
    std::uint8_t code = 0;
    std::string dataHex;
    const bool seRequested = m_options.requestSeEvery != 0 && m_frames % m_options.requestSeEvery == 0;
    if (!seRequested && ParseFrame(frame, code, dataHex) == kFrameValid) answer = handle(code, dataHex);
    // Handling this very frame may have started the hang, and then its answer is discarded.
    if (m_hanging) {
        reply.hangs = true;
        return reply;
    }

    FrameBytes out;
    BuildFrame(answer.code, answer.dataHex, out);
    ++m_answers;
    // Only built answers are counted, so silenced frames do not shift this fault. The checksum is
    // the last byte, and adding 1 always changes it, with 0xFF becoming 0x00.
    if (m_options.badChecksumEvery != 0 && m_answers % m_options.badChecksumEvery == 0)
        out.back() = static_cast<char>(out.back() + 1);
    reply.bytes = m_options.garbage + out;
    reply.delayUs = answer.extraDelayUs;
    // Request and answer are both charged, garbage included, at 520 us a byte after integer
    // division. A 6-byte request with a 10-byte answer takes 16 * 520 = 8320 us.
    if (m_options.lineTime)
        reply.delayUs += static_cast<std::int64_t>(frame.size() + reply.bytes.size()) * kByteTimeUs;
    return reply;
}

// Checks a command against the current mode and moves the mode on. A command out of order gets
// kErrorF and leaves the mode alone.
DeviceSimulator::Answer DeviceSimulator::handle(std::uint8_t code, const std::string& dataHex) {
    const Answer yes{kYesCommand, {}};
    const Answer outOfOrder{kErrorF, {}};
    switch (code) {
        case kInit:
            return init(dataHex);
        case kProg:
        case kRead:
            if (!m_initialised) return outOfOrder;
            m_mode = code == kProg ? Mode::kProg : Mode::kRead;
            // Read blocks are built here once, so each kRead starts again from the first block
            // with the memory as it is now.
            if (code == kRead) prepareReadBlocks();
            return yes;
        // Needs no init, because firmware words go to their own store and are not checked against
        // the chip's areas.
        case kUpGrade:
            m_mode = Mode::kUpgrade;
            return yes;
        case kStop:
            m_mode = Mode::kIdle;
            persist();
            return yes;
        case kYesPrm:
            // The confirmation opens the data phase, and kRequestData asks the host for the first
            // block.
            if (m_mode == Mode::kProg || m_mode == Mode::kUpgrade) {
                m_mode = m_mode == Mode::kProg ? Mode::kProgData : Mode::kUpgradeData;
                return {kRequestData, {}};
            }
            if (m_mode == Mode::kFunction) return finishFunction();
            return outOfOrder;
        case kData:
            if (m_mode != Mode::kProgData && m_mode != Mode::kUpgradeData) return outOfOrder;
            return program(dataHex);
        case kRequestData:
            if (m_mode != Mode::kRead) return outOfOrder;
            return nextReadBlock();
        case kRequestVers:
            return {kVersion, m_options.version};
        case kTest:
            return {kTest, dataHex};
        case kTestMir: {
            std::string inverted;
            // Inverts byte by byte, so A5 comes back as 5A. A lone last digit is left out.
            for (std::size_t i = 0; i + 1 < dataHex.size(); i += 2)
                AppendHex(inverted, ~hexAt(dataHex, i, 2) & 0xFF, 2);
            return {kTestMir, inverted};
        }
        case kSetRis:
        case kSetPort:
        case kContinue:
            return yes;
        default:
            break;
    }
    // The function number is the distance from kFunction. The command only selects it, and the
    // work is done by finishFunction on the next kYesPrm.
    if (code >= kFunction && code <= kFunction + kLastFunction) {
        if (!m_initialised) return outOfOrder;
        m_function = code - kFunction;
        m_mode = Mode::kFunction;
        return {kYesWork, {}};
    }
    return outOfOrder;
}

// Both refusals come before any member is changed, so a bad init leaves the earlier chip set up.
// Digits beyond the needed 70 are ignored.
DeviceSimulator::Answer DeviceSimulator::init(const std::string& dataHex) {
    if (dataHex.size() < kInitDigits) return {kErrorF, {}};
    std::uint32_t fields[std::size(kInitWidths)];
    std::size_t pos = 0;
    for (std::size_t i = 0; i < std::size(kInitWidths); ++i) {
        fields[i] = hexAt(dataHex, pos, static_cast<std::size_t>(kInitWidths[i]));
        pos += static_cast<std::size_t>(kInitWidths[i]);
    }
    const auto progType = static_cast<std::uint8_t>(fields[0]);
    // The firmware record is never a chip.
    if (progType == kService) return {kErrorF, {}};
    m_progType = progType;
    const std::uint16_t core = coreMask(progType);
    // The chip database carries the byte-wide PIC18 areas (EEPROM, ID,
    // configuration, device ID) two chip bytes to a word, the even byte low,
    // so a PIC18 word keeps all 16 bits; elsewhere the EEPROM is byte wide.
    const std::uint16_t dataWidth = progType == kPic18 ? 0xFFFF : 0x00FF;
    // The order must match AreaIndex, since the loop below uses one index for both.
    const std::uint16_t widths[kAreaCount] = {core, dataWidth, core, core, core};
    for (std::size_t a = 0; a < kAreaCount; ++a) {
        // Field 0 is the type, then each area takes three: area 1 uses fields 4, 5 and 6. The mask
        // keeps only bits the core can hold, so 0x3FFF on a baseline chip becomes 0x0FFF.
        m_areas[a].start = fields[1 + 3 * a];
        m_areas[a].size = fields[2 + 3 * a];
        m_areas[a].mask = static_cast<std::uint16_t>(fields[3 + 3 * a] & widths[a]);
    }
    m_initialised = true;
    m_mode = Mode::kIdle;
    return {kYesCommand, {}};
}

// Stores a block word by word and asks for the next one. When a word fails, those before it in the
// block stay programmed.
DeviceSimulator::Answer DeviceSimulator::program(const std::string& dataHex) {
    DataText block;
    if (!DecodeBlock(dataHex, block)) return {kErrorF, {}};
    const std::uint32_t start = hexAt(block, 0, kDataTextAddressDigits);
    const std::size_t words = (block.size() - kDataTextAddressDigits) / kDataTextWordDigits;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint32_t address = start + static_cast<std::uint32_t>(i);
        const auto value =
            static_cast<std::uint16_t>(hexAt(block, kDataTextAddressDigits + i * kDataTextWordDigits, kDataTextWordDigits));
        if (m_mode == Mode::kUpgradeData) {
            m_firmware.setWord(address, value);
            continue;
        }
        const Area* area = nullptr;
        for (const Area& candidate : m_areas)
            if (candidate.holds(address)) area = &candidate;
        // An address outside the areas fails just like the one told to fail, and the error carries
        // the value as the host sent it.
        if (area == nullptr || m_options.errorWriteAt == address) return {kErrorWrite, errorData(address, value)};
        std::uint16_t stored = value;
        // The counter moves only when the address matches, and it runs on across sessions. With N
        // = 2 the second programming flips bit 0, while the first and third store the value
        // unchanged.
        if (m_options.weakWrite && m_options.weakWrite->first == address && ++m_weakWrites == m_options.weakWrite->second)
            stored ^= 1;
        m_memory.setWord(address, stored & area->mask);
        m_dirty = true;
    }
    return {kRequestData, {}};
}

// Lays out the whole read in advance, area by area, so that nextReadBlock only has to hand out
// payloads.
void DeviceSimulator::prepareReadBlocks() {
    m_readBlocks.clear();
    m_nextRead = 0;
    for (const Area& area : m_areas) {
        if (!area.present()) continue;
        // The mask picks the format: up to 0xFF means 64 words a block, above it 32. A narrow area
        // of 80 words gives blocks of 64 and 16.
        const bool wide = area.mask > 0xFF;
        const std::uint32_t perBlock = wide ? 32 : 64;
        for (std::uint32_t first = 0; first < area.size; first += perBlock) {
            const std::uint32_t count = std::min(perBlock, area.size - first);
            DataText text;
            AppendHex(text, area.start + first, kDataTextAddressDigits);
            ReadBlock block;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t address = area.start + first + i;
                // The configured ID replaces only the first signature word, whatever the memory
                // holds there.
                const bool deviceId = m_options.deviceId && &area == &m_areas[kSignArea] && address == area.start;
                const std::uint16_t value =
                    (deviceId ? *m_options.deviceId : m_memory.word(address, area.mask)) & area.mask;
                AppendHex(text, value, kDataTextWordDigits);
                // The block is still built in full, and nextReadBlock sends the error in its place
                // when its turn comes.
                if (m_options.errorReadAt == address) block.errorData = errorData(address, value);
            }
            EncodeBlock(text, wide ? kBlockFormatWord : kBlockFormatByte, block.payload);
            m_readBlocks.push_back(std::move(block));
        }
    }
}

DeviceSimulator::Answer DeviceSimulator::nextReadBlock() {
    // The end is told by the request after the last block. The count is raised before the
    // comparison, so the first read is 1 and a setting of 0 does not match it.
    if (m_nextRead >= m_readBlocks.size()) {
        m_mode = Mode::kIdle;
        m_hanging = ++m_readEnds == m_options.hangAtReadEnd;
        return {kStop, {}};
    }
    const ReadBlock& block = m_readBlocks[m_nextRead++];
    if (!block.errorData.empty()) return {kErrorRead, block.errorData};
    return {kData, block.payload};
}

// A told chip error returns before the erase, so the memory stays unchanged.
DeviceSimulator::Answer DeviceSimulator::finishFunction() {
    m_mode = Mode::kIdle;
    if (m_options.errorChip) return {kErrorChip, {}};
    // Function 0 erases the chip; the others have nothing to change in a
    // memory-only chip.
    if (m_function == 0) {
        for (const Area& area : m_areas)
            if (area.present()) m_memory.erase(area.start, area.size);
        m_dirty = true;
        persist();
    }
    return {kYesCommand, {}, static_cast<std::int64_t>(m_options.functionMs) * 1000};
}

// m_dirty is cleared only by a successful save, so after a failure the next kStop or erase tries
// again.
void DeviceSimulator::persist() {
    if (!m_dirty || m_options.memoryPath.empty()) return;
    m_memoryError.clear();
    if (m_memory.save(m_options.memoryPath, m_memoryError)) m_dirty = false;
}
