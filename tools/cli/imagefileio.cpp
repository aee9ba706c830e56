#include "imagefileio.h"

#include <filesystem>

#include "consolemessages.h"
#include "consoleoutput.h"
#include "image/tworkhexfile.h"
#include "session/chipsession.h"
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

CliFailure fileFailure(const std::string& path, const ImageFileResult& result) {
    const std::string where = result.line > 0 ? path + ":" + std::to_string(result.line) : path;
    return {ExitCode::kBadInput, where + ": " + ConsoleMessages::oneLine(result.error)};
}
}  // namespace

std::optional<CliFailure> loadImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        return CliFailure{ExitCode::kBadInput, path + ": no such file"};
    TWorkHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session, codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const ImageFileResult result = format == Format::kHex ? files.LoadHexImage(cpPath) : files.LoadBinImage(cpPath);
    if (result.ok) return std::nullopt;
    return fileFailure(path, result);
}

std::optional<CliFailure> saveImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    TWorkHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session, codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const ChipRecord& chip = session.chip();
    if (format == Format::kBin && (chip.hasCfgArea() || chip.hasIdArea()))
        output.error(path + ": a BIN file keeps neither the configuration nor the identifier");
    const ImageFileResult result = format == Format::kHex ? files.SaveHexImage(cpPath) : files.SaveBinImage(cpPath);
    if (result.ok) return std::nullopt;
    return fileFailure(path, result);
}
