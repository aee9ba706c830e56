/*
 * Translates between the host's hex text (address, then four digits per word) and the block
 * payload, which puts a format byte between the two. Both directions clear the output first, build
 * the result in a local string and hand it over only when every check has passed, so a refused
 * input leaves the output empty.
 */
#include "link/blockpayload.h"

namespace {
bool allHex(std::string_view text) {
    for (const char c : text)
        if (HexDigitValue(c) < 0) return false;
    return true;
}

void appendUpper(std::string& out, std::string_view hex) {
    for (const char c : hex) out += UpperChar(c);
}
}  // namespace

bool EncodeBlock(std::string_view dataText, int format, std::string& payloadHex) {
    // dataText must not be a view into payloadHex, since this would wipe the input.
    payloadHex.clear();
    if (format != kBlockFormatByte && format != kBlockFormatWord) return false;
    if (!isDataTextShape(dataText)) return false;
    const std::string_view address = dataText.substr(0, kDataTextAddressDigits);
    if (!allHex(address)) return false;
    std::string out;
    out.reserve(kBlockHeaderDigits + dataText.size());
    out.append(address);
    out += format == kBlockFormatByte ? "01" : "02";
    // Format 1 skips the two high digits of each word: "0001001234ABCD" becomes "0001000134CD",
    // while format 2 gives "000100021234ABCD".
    const std::size_t skip = format == kBlockFormatByte ? 2 : 0;
    for (std::size_t pos = kDataTextAddressDigits; pos < dataText.size(); pos += kDataTextWordDigits) {
        const std::string_view kept = dataText.substr(pos + skip, kDataTextWordDigits - skip);
        if (!allHex(kept)) return false;
        out.append(kept);
    }
    payloadHex = std::move(out);
    return true;
}

bool DecodeBlock(std::string_view payloadHex, DataText& dataText) {
    dataText.clear();
    // At least one byte must follow the header. A lone byte in format 2 passes here but fails the
    // whole-word test below.
    if (payloadHex.size() < kBlockHeaderDigits + 2) return false;
    const std::string_view address = payloadHex.substr(0, kDataTextAddressDigits);
    const std::string_view format = payloadHex.substr(kDataTextAddressDigits, 2);
    if (format != "01" && format != "02") return false;
    if (!allHex(address)) return false;
    const std::string_view values = payloadHex.substr(kBlockHeaderDigits);
    // The words become part of a DataText, which every reader takes as hex.
    if (!allHex(values)) return false;
    const bool byteWords = format == "01";
    const std::size_t step = byteWords ? 2 : kDataTextWordDigits;
    if (values.size() % step != 0) return false;
    DataText out;
    out.reserve(kDataTextAddressDigits + values.size() * (byteWords ? 2 : 1));
    appendUpper(out, address);
    for (std::size_t pos = 0; pos < values.size(); pos += step) {
        // The high byte was not transmitted, so it comes back as zero: "34" becomes "0034".
        if (byteWords) out += "00";
        appendUpper(out, values.substr(pos, step));
    }
    dataText = std::move(out);
    return true;
}
