#include "imagefileio.h"

#include <filesystem>
#include <fstream>

#include "chipsession.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "image/tworkhexfile.h"
#include "session/imagefilecommands.h"
#include "session/imagefiles.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
enum class Format { kHex, kBin };

std::optional<CliFailure> formatOf(const ChipRecord& chip, const std::string& path, Format& format) {
    const std::optional<std::string> cpPath = cp1251::fromUtf8(path);
    if (!cpPath) return CliFailure{ExitCode::kBadInput, path + ": the file name cannot be stored"};
    const std::string extension = FileExtension(*cpPath);
    if (extension == "hex") {
        format = Format::kHex;
        return std::nullopt;
    }
    if (extension == "bin" && ImageFileRules::of(chip).binAllowed) {
        format = Format::kBin;
        return std::nullopt;
    }
    return CliFailure{ExitCode::kBadInput,
                      path + ": " +
                          (extension == "bin" ? "a BIN file holds one area, and this chip has both a program and a "
                                                "data area; use a .hex file"
                                              : "the file must end in .hex or .bin")};
}
}  // namespace

int firstBadHexLine(const std::string& utf8Path) {
    std::ifstream in(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())), std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TWorkHexFile::TRecordHex32 record;
        if (!TWorkHexFile::parseLine(line, record)) return number;
        if (record.type == TWorkHexFile::kRecordEndOfFile) return 0;
        if (record.type != TWorkHexFile::kRecordData && record.type != TWorkHexFile::kRecordExtendedLinearAddress)
            return number;
    }
    return 0;
}

std::optional<CliFailure> loadImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        return CliFailure{ExitCode::kBadInput, path + ": no such file"};
    TWorkHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session.chip(), session.image(), codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const bool loaded = format == Format::kHex ? files.LoadHexImage(cpPath) == 1 : files.LoadBinImage(cpPath);
    if (loaded) return std::nullopt;
    std::string where = path;
    if (format == Format::kHex) {
        if (const int line = firstBadHexLine(path); line > 0) where += ":" + std::to_string(line);
    }
    return CliFailure{ExitCode::kBadInput, where + ": " + messages.lastError()};
}

std::optional<CliFailure> saveImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    TWorkHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session.chip(), session.image(), codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const ChipRecord& chip = session.chip();
    if (format == Format::kBin && (chip.hasCfgArea() || chip.hasIdArea()))
        output.error(path + ": a BIN file keeps neither the configuration nor the identifier");
    const bool saved = format == Format::kHex ? files.SaveHexImage(cpPath) == 1 : files.SaveBinImage(cpPath);
    if (saved) return std::nullopt;
    return CliFailure{ExitCode::kBadInput, path + ": " + messages.lastError()};
}
