#include "production/programmedwords.h"

#include <sodium.h>

#include <cstdint>
#include <string>

#include "config/configgrid.h"
#include "image/areaimage.h"
#include "session/chipsession.h"

namespace {
// Least significant byte first.
void appendLittleEndian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i));
}

void appendAreaHead(std::string& bytes, char letter, std::uint32_t start, std::uint32_t count) {
    bytes += letter;
    appendLittleEndian(bytes, start, 4);
    appendLittleEndian(bytes, count, 4);
}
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
    std::string bytes;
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
        appendAreaHead(bytes, kind.letter, static_cast<std::uint32_t>(area->start()),
                       static_cast<std::uint32_t>(area->size()));
        for (std::int32_t i = 0; i < area->size(); ++i)
            appendLittleEndian(bytes, i < image.count() ? image.data()[i] & area->mask() : area->mask(), 2);
    }
    if (const ConfigGrid* config = session.presentConfig(); areas.configuration && config != nullptr) {
        anyArea = true;
        appendAreaHead(bytes, 'C', config->start(), static_cast<std::uint32_t>(config->size()));
        for (int row = 0; row < config->size(); ++row) appendLittleEndian(bytes, config->word(row) & config->mask(), 2);
    }
    if (!anyArea) return {};
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    return sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
}
