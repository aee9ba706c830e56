#include "production/programmedwords.h"

#include <sodium.h>

#include <cstdint>

#include "config/configgrid.h"
#include "image/areaimage.h"
#include "session/chipsession.h"

namespace {
class Digest {
public:
    Digest() { crypto_hash_sha256_init(&m_state); }
    void add(std::uint64_t value, int bytes) {
        unsigned char out[8];
        for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
        crypto_hash_sha256_update(&m_state, out, static_cast<unsigned long long>(bytes));
    }
    void addArea(char letter, std::uint32_t start, std::uint32_t count) {
        add(static_cast<unsigned char>(letter), 1);
        add(start, 4);
        add(count, 4);
    }
    std::string hex() {
        unsigned char hash[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_state, hash);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (const unsigned char byte : hash) {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
        return text;
    }

private:
    crypto_hash_sha256_state m_state{};
};
}  // namespace

ProgrammedAreas& ProgrammedAreas::operator|=(const ProgrammedAreas& other) {
    program = program || other.program;
    data = data || other.data;
    identifier = identifier || other.identifier;
    configuration = configuration || other.configuration;
    return *this;
}

ProgrammedAreas areasProgrammedBy(JobKind kind) {
    switch (kind) {
        case JobKind::kProgramAll:
            return {true, true, true, true};
        case JobKind::kProgramProg:
            return {.program = true};
        case JobKind::kProgramData:
            return {.data = true};
        case JobKind::kProgramId:
            return {.identifier = true};
        case JobKind::kProgramCfg:
            return {.configuration = true};
        default:
            return {};
    }
}

std::string programmedWordsSha256(ChipSession& session, const ProgrammedAreas& areas) {
    if (sodium_init() < 0) return {};
    Digest digest;
    bool anyArea = false;
    const auto present = session.presentAreas();
    const struct {
        bool wanted;
        ChipSession::Area area;
        char letter;
    } kinds[] = {{areas.program, ChipSession::kProg, 'P'},
                 {areas.data, ChipSession::kData, 'D'},
                 {areas.identifier, ChipSession::kId, 'I'}};
    for (const auto& kind : kinds) {
        const AreaImage* area = present[kind.area];
        if (!kind.wanted || area == nullptr) continue;
        anyArea = true;
        const WordBuffer& image = area->image();
        digest.addArea(kind.letter, static_cast<std::uint32_t>(area->start()), static_cast<std::uint32_t>(area->size()));
        for (std::int32_t i = 0; i < area->size(); ++i)
            digest.add(i < image.count() ? image.data()[i] & area->mask() : area->mask(), 2);
    }
    if (const ConfigGrid* config = session.presentConfig(); areas.configuration && config != nullptr) {
        anyArea = true;
        digest.addArea('C', config->start(), static_cast<std::uint32_t>(config->size()));
        for (int row = 0; row < config->size(); ++row) digest.add(config->word(row) & config->mask(), 2);
    }
    return anyArea ? digest.hex() : std::string();
}
