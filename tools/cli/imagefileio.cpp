#include "imagefileio.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "consolemessages.h"
#include "consoleoutput.h"
#include "files/linktarget.h"
#include "image/intelhexfile.h"
#include "session/chipsession.h"
#include "session/imagefilecommands.h"
#include "session/imagefiles.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace fs = std::filesystem;

namespace {
enum class Format { kHex, kBin };

fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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

// What stands at a path that should be a file, for a message; empty for a
// regular file.
std::string notAFile(fs::file_type type) {
    switch (type) {
        case fs::file_type::regular: return {};
        case fs::file_type::not_found:
        case fs::file_type::none: return "no such file";
        case fs::file_type::directory: return "is a folder, not a file";
        case fs::file_type::fifo: return "is a named pipe (FIFO), not a file";
        case fs::file_type::socket: return "is a socket, not a file";
        case fs::file_type::block:
        case fs::file_type::character: return "is a device, not a file";
        default: return "is not a file";
    }
}

std::string chipName(const ChipRecord& chip) { return cp1251::toUtf8(chip.qualifiedName()); }
}  // namespace

std::optional<CliFailure> loadImageFile(ChipSession& session, const std::string& path, bool force,
                                        const std::string& verb, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    std::error_code ec;
    if (const std::string what = notAFile(fs::status(pathOf(path), ec).type()); !what.empty())
        return CliFailure{ExitCode::kBadInput, path + ": " + what};
    IntelHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session, codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const ImageFileResult result = format == Format::kHex ? files.LoadHexImage(cpPath) : files.LoadBinImage(cpPath);
    if (!result.ok) return fileFailure(path, result);

    if (!result.inDoubt()) return std::nullopt;
    const std::string doubt =
        !result.hadData ? path + ": the file holds no data, so every word would be taken as blank"
                        : path + ": " + std::to_string(result.lostWords) +
                              (result.lostWords == 1 ? " word falls" : " words fall") + " outside every area of " +
                              chipName(session.chip()) + ", the first at word address " +
                              ValueToHex(result.firstLost, 6) + " (is it the right chip, and the right file?)";
    if (!force) return CliFailure{ExitCode::kBadInput, doubt + "; --force would " + verb + " it all the same"};
    output.warning(doubt + "; used as --force asks");
    return std::nullopt;
}

std::optional<CliFailure> checkSavePath(const ChipSession& session, const std::string& path) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    // A link is saved through: the file it leads to is replaced, in its
    // own folder.
    const fs::path target = linkTarget(pathOf(path));
    const std::string shown = target == pathOf(path) ? path : path + " (-> " + utf8Of(target) + ")";
    std::error_code ec;
    const fs::file_type type = fs::status(target, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::none && type != fs::file_type::regular)
        return CliFailure{ExitCode::kBadInput, shown + ": " + notAFile(type) + "; name a file to write"};
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string folderName = utf8Of(folder);
    if (!fs::is_directory(folder, ec))
        return CliFailure{ExitCode::kBadInput,
                          shown + ": there is no folder " + folderName + "; make it first or name another"};
    // The save writes a new file beside the old one and renames it over.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return CliFailure{ExitCode::kBadInput, shown + ": the folder " + folderName +
                                                   " takes no new files here; name a file in another folder"};
    const std::uint64_t needed = ImageFiles::savedSizeBound(session.chip(), format == Format::kHex);
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && space.available < needed)
        return CliFailure{ExitCode::kBadInput, shown + ": the image of " + chipName(session.chip()) + " takes up to " +
                                                   std::to_string(needed) + " bytes, and the disk of " + folderName +
                                                   " has " + std::to_string(space.available) +
                                                   " free; make room or name another folder"};
    return std::nullopt;
}

std::optional<CliFailure> saveImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output) {
    Format format = Format::kHex;
    if (auto failure = formatOf(session.chip(), path, format)) return failure;
    IntelHexFile codec;
    ConsoleMessages messages(output);
    ImageFiles files(session, codec, messages);
    const std::string cpPath = *cp1251::fromUtf8(path);
    const ChipRecord& chip = session.chip();
    if (format == Format::kBin && (chip.hasCfgArea() || chip.hasIdArea()))
        output.warning(path + ": a BIN file keeps neither the configuration nor the identifier");
    std::string kept;
    const ImageFileResult result = files.SaveImageOrKeep(cpPath, format == Format::kHex, kept);
    if (result.ok) return std::nullopt;
    CliFailure failure = fileFailure(path, result);
    // The chip was read for nothing unless its image survives somewhere.
    failure.message += kept.empty() ? "; the image read could not be kept in another file either"
                                    : "; the image read is kept in " + cp1251::toUtf8(kept);
    return failure;
}
