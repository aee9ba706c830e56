/*
 * Turns chip records and their facts into editable text and back. Writing and reading walk the
 * same field tables, so a field's name, type and place in the record are stated once for both
 * directions. When reading, a Parser takes the text line by line, fills one open chip and closes
 * it at the next [chip] or at the end of the text, where the checks that need the whole chip run.
 * The first error ends the parse and drops the chips already read, so a caller gets the whole list
 * or an error with its line.
 */
#include "chipdb/chipdbtext.h"

#include <algorithm>
#include <array>
#include <optional>
#include <map>
#include <variant>

#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

using Code = ChipDbError::Code;
using Strings16 = std::array<std::string, 16>;
using Bytes16 = std::array<std::uint8_t, 16>;

// The member pointer's type decides how a field is treated: a string is quoted, an integer is
// written in hex and limited by its own size. A new row is therefore enough to have a field both
// written and read.
struct ScalarField {
    std::string_view name;
    std::variant<std::string ChipRecord::*, std::uint8_t ChipRecord::*, std::uint16_t ChipRecord::*,
                 std::uint32_t ChipRecord::*>
        member;
};

// Record order, which is also the order of the text block.
const ScalarField kScalarFields[] = {
    {"ChipName", &ChipRecord::ChipName},   {"GroupName", &ChipRecord::GroupName},
    {"ProgType", &ChipRecord::ProgType},   {"ProgStart", &ChipRecord::ProgStart},
    {"ProgSize", &ChipRecord::ProgSize},   {"ProgMask", &ChipRecord::ProgMask},
    {"DataStart", &ChipRecord::DataStart}, {"DataSize", &ChipRecord::DataSize},
    {"DataMask", &ChipRecord::DataMask},   {"IdStart", &ChipRecord::IdStart},
    {"IdSize", &ChipRecord::IdSize},       {"IdMask", &ChipRecord::IdMask},
    {"SignStart", &ChipRecord::SignStart}, {"SignSize", &ChipRecord::SignSize},
    {"SignMask", &ChipRecord::SignMask},   {"CfgStart", &ChipRecord::CfgStart},
    {"CfgSize", &ChipRecord::CfgSize},     {"CfgMask", &ChipRecord::CfgMask},
};

// Fields of 16 entries each, named with an index such as FunName[3]. The index stands in the name
// because the writer leaves out empty and zero entries, so position alone would not tell where a
// value belongs.
struct IndexedField {
    std::string_view name;
    std::variant<Strings16 ChipRecord::*, Bytes16 ChipRecord::*> member;
    std::size_t capacity;  // texts only
};

const IndexedField kIndexedFields[] = {
    {"FunName", &ChipRecord::FunNames, ChipRecord::kFunNameCapacity},
    {"ParamCode", &ChipRecord::ParamCodes, 0},
    {"ParamNote", &ChipRecord::ParamNotes, ChipRecord::kParamNoteCapacity},
};

// The five areas; an area with a size is present and must end by word
// FFFFFFh, or its last words would be handed out at wrong addresses.
struct AreaFields {
    // Used only in the error message; the two names after it find the lines where the start and
    // size were given.
    std::string_view area;
    std::string_view startName;
    std::string_view sizeName;
    // Functions instead of member pointers, because some sizes are narrower than 32 bits and one
    // member pointer type could not cover them all.
    std::uint32_t (*start)(const ChipRecord&);
    std::uint32_t (*size)(const ChipRecord&);
};

const AreaFields kAreas[] = {
    {"program", "ProgStart", "ProgSize", [](const ChipRecord& r) { return r.ProgStart; },
     [](const ChipRecord& r) { return r.ProgSize; }},
    {"data", "DataStart", "DataSize", [](const ChipRecord& r) { return r.DataStart; },
     [](const ChipRecord& r) { return r.DataSize; }},
    {"identifier", "IdStart", "IdSize", [](const ChipRecord& r) { return r.IdStart; },
     [](const ChipRecord& r) { return std::uint32_t{r.IdSize}; }},
    {"signature", "SignStart", "SignSize", [](const ChipRecord& r) { return r.SignStart; },
     [](const ChipRecord& r) { return std::uint32_t{r.SignSize}; }},
    {"configuration", "CfgStart", "CfgSize", [](const ChipRecord& r) { return r.CfgStart; },
     [](const ChipRecord& r) { return std::uint32_t{r.CfgSize}; }},
};

// The facts, each with the width it is written in.
struct FactField {
    // The facts live in ChipFacts, outside the record, so they are not in kScalarFields;
    // appendFacts, setField and finishChip handle them by these names.
    std::string_view name;
    std::size_t bytes;
};
constexpr FactField kDeviceId{"DeviceId", 2};
constexpr FactField kDeviceIdMask{"DeviceIdMask", 2};
constexpr FactField kCalibrationWord{"CalibrationWord", 4};
constexpr FactField kFactoryBitsWord{"FactoryBitsWord", 4};
constexpr FactField kFactoryBitsMask{"FactoryBitsMask", 2};

// Carries no index: the n-th EditorLine of a chip fills the n-th slot, so the order of these lines
// in the text matters.
constexpr std::string_view kEditorLine = "EditorLine";
constexpr std::string_view kChipHeader = "[chip]";

// Hex digits written per integer width, so that columns line up; 32-bit
// fields hold 24-bit values in practice.
constexpr int digitsFor(std::size_t bytes) { return bytes == 1 ? 2 : bytes == 2 ? 4 : 6; }

// ---- writing ----

void appendQuoted(std::string& out, std::string_view text) {
    // The reader splits the text at line feeds before it looks at quotes, so a control byte
    // written raw could cut a value in two. Byte 7, for example, is written as the four characters
    // \x07.
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F || b == 0x98) {
            // Control bytes (and the one unassigned byte) stay visible and exact.
            out += "\\x";
            AppendHex(out, b, 2);
        } else {
            // Windows-1251 has one byte per character, so each byte can be converted by itself.
            out += cp1251::toUtf8(std::string_view(&c, 1));
        }
    }
    out += '"';
}

void appendField(std::string& out, std::string_view name, std::string_view text) {
    out += name;
    out += " = ";
    appendQuoted(out, text);
    out += '\n';
}

void appendField(std::string& out, std::string_view name, std::uint32_t value, std::size_t bytes) {
    out += name;
    out += " = 0x";
    out += ValueToHex(value, digitsFor(bytes));
    out += '\n';
}

// The index is decimal and without padding: entry 3 of FunName gives FunName[3].
std::string indexedName(std::string_view name, std::size_t index) {
    return std::string(name) + '[' + std::to_string(index) + ']';
}

// Each mask is written exactly when its ID or word is, since finishChip refuses one without the
// other. A present fact whose value is 0 is still written, as presence is kept by the optional and
// not by the value.
void appendFacts(std::string& out, const ChipFacts& facts) {
    if (facts.deviceId) {
        appendField(out, kDeviceId.name, *facts.deviceId, kDeviceId.bytes);
        appendField(out, kDeviceIdMask.name, facts.deviceIdMask, kDeviceIdMask.bytes);
    }
    if (facts.calibrationWord) appendField(out, kCalibrationWord.name, *facts.calibrationWord, kCalibrationWord.bytes);
    if (facts.factoryBitsWord) {
        appendField(out, kFactoryBitsWord.name, *facts.factoryBitsWord, kFactoryBitsWord.bytes);
        appendField(out, kFactoryBitsMask.name, facts.factoryBitsMask, kFactoryBitsMask.bytes);
    }
}

void appendRecord(std::string& out, const ChipRecord& r, const ChipFacts& facts) {
    out += kChipHeader;
    out += '\n';
    for (const auto& field : kScalarFields) {
        std::visit(
            [&](auto member) {
                const auto& value = r.*member;
                // The size of the member sets the digits: one byte gives 2, two bytes give 4, four
                // bytes give 6.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    appendField(out, field.name, value);
                else
                    appendField(out, field.name, value, sizeof(value));
            },
            field.member);
    }
    appendFacts(out, facts);
    // Trailing empty lines are dropped, but an empty one between others must be written, or the
    // later ones would move up when read. With "a", "", "b", "", "" the count stops at 3 and the
    // lines a, empty and b are written.
    std::size_t lines = r.EditorLines.size();
    while (lines > 0 && r.EditorLines[lines - 1].empty()) --lines;
    for (std::size_t k = 0; k < lines; ++k) appendField(out, kEditorLine, r.EditorLines[k]);
    for (const auto& field : kIndexedFields) {
        std::visit(
            [&](auto member) {
                const auto& values = r.*member;
                for (std::size_t k = 0; k < values.size(); ++k) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(values)>, Strings16>) {
                        if (!values[k].empty()) appendField(out, indexedName(field.name, k), values[k]);
                    } else if (values[k] != 0) {
                        appendField(out, indexedName(field.name, k), values[k], 1);
                    }
                }
            },
            field.member);
    }
}

// ---- reading ----

std::string_view trimmed(std::string_view s) {
    // The carriage return counts as space so that files with CRLF line ends read the same as those
    // with LF.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// What went wrong in a value, without field or line: the value parsers know neither, and
// Parser::check and Parser::fail add them.
struct Failure {
    Code code;
    std::string what;
};

// Accepts only 0x or 0X followed by one to eight hex digits, and leaves out untouched on failure.
// The limit of eight keeps the number within 32 bits before its range is checked.
std::optional<Failure> parseNumber(std::string_view value, std::size_t bytes, std::uint32_t& out) {
    const bool prefixed = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const std::string_view digits = prefixed ? value.substr(2) : std::string_view{};
    bool digitsOnly = !digits.empty() && digits.size() <= 8;
    for (const char c : digits) digitsOnly = digitsOnly && HexDigitValue(c) >= 0;
    if (!digitsOnly) return Failure{Code::kBadNumber, "'" + std::string(value) + "' is not a 0x-hex number"};
    const std::uint32_t v = HexToValue(digits).value;
    // The 32-bit fields are word addresses and word counts, which have six
    // hex digits wherever they are used.
    const std::size_t bits = bytes < 4 ? 8 * bytes : 24;
    // The limit is on the value, not on the digits written. For a one-byte field 0x000000FF
    // passes, since 255 >> 8 is 0, while 0x100 fails, since 256 >> 8 is 1. For a 32-bit field
    // 0x1000000 is the first value refused.
    if (v >> bits != 0)
        return Failure{Code::kBadNumber, "0x" + ValueToHex(v, 1) + " does not fit in " + std::to_string(bits) + " bits"};
    out = v;
    return std::nullopt;
}

// Undoes appendQuoted. Plain characters arrive as UTF-8 and need converting, while an escape such
// as \x98 already names the Windows-1251 byte, so the two are collected apart and joined in order.
// The target changes only when the whole text is good.
std::optional<Failure> parseQuoted(std::string_view value, std::size_t capacity, std::string& out) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return Failure{Code::kBadText, "text must stand in double quotes"};
    const std::string_view body = value.substr(1, value.size() - 2);
    std::string result;
    // Converted as a run because a character may take several UTF-8 bytes, which make no sense one
    // at a time.
    std::string pending;  // UTF-8 run not yet converted
    const auto flush = [&]() -> bool {
        const auto converted = cp1251::fromUtf8(pending);
        if (!converted) return false;
        result += *converted;
        pending.clear();
        return true;
    };
    const Failure notCp1251{Code::kBadText, "text is not UTF-8 or holds a character outside Windows-1251"};
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') return Failure{Code::kBadText, "a double quote inside a text must be written \\\""};
        if (c != '\\') {
            pending += c;
            continue;
        }
        // The run before the escape must reach the result first, or the escaped byte would land
        // ahead of it.
        if (!flush()) return notCp1251;
        // A backslash at the very end has nothing after it; the null stands in for the missing
        // character and leads to the unknown escape error.
        const char next = i + 1 < body.size() ? body[i + 1] : '\0';
        if (next == '"' || next == '\\') {
            result += next;
            ++i;
        } else if (next == 'x' && i + 3 < body.size() && HexDigitValue(body[i + 2]) >= 0 &&
                   HexDigitValue(body[i + 3]) >= 0) {
            result += static_cast<char>(HexDigitValue(body[i + 2]) * 16 + HexDigitValue(body[i + 3]));
            // Skips the x and both digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            return Failure{Code::kBadText, "unknown escape in text (use \\\", \\\\ or \\xHH)"};
        }
    }
    if (!flush()) return notCp1251;
    // Measured after conversion, in Windows-1251 bytes, because that is what the record stores.
    // The eight letters of "Стирание" take 16 bytes in UTF-8 but count as 8 here.
    if (result.size() > capacity)
        return Failure{Code::kTooLong, "text of " + std::to_string(result.size()) + " characters, at most " +
                                           std::to_string(capacity) + " fit"};
    out = std::move(result);
    return std::nullopt;
}

// Reads one text and is then used up, as run moves the result out. The methods that return bool
// give false once fail has recorded the error, and callers pass that on at once.
class Parser {
public:
    explicit Parser(std::string_view sourceName) : m_source(sourceName) {}

    ChipDbText run(std::string_view text) {
        // A UTF-8 byte order mark, which some editors add, would otherwise become part of the
        // first line and spoil a [chip] or # there.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::size_t lineNo = 0;
        // The bound includes text.size() so that a last line without a line feed is still read.
        // After a final line feed this yields one more empty line, which parseLine ignores.
        for (std::size_t pos = 0; pos <= text.size(); ++lineNo) {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            if (!parseLine(trimmed(text.substr(pos, end - pos)), lineNo + 1)) return std::move(m_result);
            pos = end + 1;
        }
        // No header follows the last chip, so it is closed here. The return value is not needed: a
        // failure is already in m_result.
        finishChip();
        return std::move(m_result);
    }

private:
    bool parseLine(std::string_view line, std::size_t lineNo) {
        m_line = lineNo;
        if (line.empty() || line.front() == '#') return true;
        if (line == kChipHeader) {
            // The previous chip must be checked and stored before the state below is reset,
            // because its checks use m_seen and m_chipLine.
            if (!finishChip()) return false;
            m_chip.emplace();
            m_chipLine = lineNo;
            m_seen.clear();
            m_editorLines = 0;
            m_facts = {};
            return true;
        }
        // Only the first equals sign splits the line, so a text such as "F00=002007" keeps its
        // own.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail(Code::kSyntax, "expected 'Field = value', '[chip]' or a '#' comment");
        const std::string_view key = trimmed(line.substr(0, eq));
        const std::string_view value = trimmed(line.substr(eq + 1));
        if (!m_chip) return fail(Code::kSyntax, "field '" + std::string(key) + "' before the first [chip]");
        return setField(key, value);
    }

    bool setField(std::string_view key, std::string_view value) {
        // Handled before the duplicate check, as this is the one field that may repeat within a
        // chip.
        if (key == kEditorLine) {
            if (m_editorLines == ChipRecord::kEditorLineCount)
                return fail(Code::kTooMany, "more than " + std::to_string(ChipRecord::kEditorLineCount) +
                                                " EditorLine entries in one chip");
            return check(key, parseQuoted(value, ChipRecord::kEditorLineCapacity, m_chip->EditorLines[m_editorLines++]));
        }
        // Also stores the line number, which finishChip later uses through lineOf to point at the
        // field at fault.
        if (!m_seen.emplace(std::string(key), m_line).second)
            return fail(Code::kDuplicateField, "field '" + std::string(key) + "' given twice in one chip");
        if (key == kDeviceId.name) return setFact(key, value, kDeviceId.bytes, m_facts.deviceId);
        if (key == kDeviceIdMask.name) return setValue(key, value, m_facts.deviceIdMask, 0);
        if (key == kCalibrationWord.name) return setFact(key, value, kCalibrationWord.bytes, m_facts.calibrationWord);
        if (key == kFactoryBitsWord.name) return setFact(key, value, kFactoryBitsWord.bytes, m_facts.factoryBitsWord);
        if (key == kFactoryBitsMask.name) return setValue(key, value, m_facts.factoryBitsMask, 0);
        for (const auto& field : kScalarFields)
            if (key == field.name)
                return std::visit([&](auto member) { return setValue(key, value, (*m_chip).*member, ChipRecord::kNameCapacity); },
                                  field.member);
        const std::size_t open = key.find('[');
        if (open != std::string_view::npos && key.back() == ']') {
            const std::string_view name = key.substr(0, open);
            // The key ends in a closing bracket after the opening one, so its size is at least
            // open + 2 and the subtraction cannot wrap. For FunName[12], open is 7 and the size
            // 11, which leaves 2 digits.
            const std::string_view digits = key.substr(open + 1, key.size() - open - 2);
            for (const auto& field : kIndexedFields) {
                if (name != field.name) continue;
                const ParsedValue index = DecToValue(digits);
                if (index.error || digits.empty() || index.value >= 16)
                    return fail(Code::kUnknownField, "index of '" + std::string(key) + "' must be 0..15");
                // The member's type picks the setValue overload: texts are checked against the
                // capacity, parameter codes ignore it and take their limit from the integer's
                // size.
                return std::visit(
                    [&](auto member) { return setValue(key, value, ((*m_chip).*member)[index.value], field.capacity); },
                    field.member);
            }
        }
        return fail(Code::kUnknownField, "unknown field '" + std::string(key) + "'");
    }

    bool setValue(std::string_view key, std::string_view value, std::string& target, std::size_t capacity) {
        return check(key, parseQuoted(value, capacity, target));
    }

    template <class Int>
    bool setValue(std::string_view key, std::string_view value, Int& target, std::size_t) {
        std::uint32_t v = 0;
        if (!check(key, parseNumber(value, sizeof(Int), v))) return false;
        target = static_cast<Int>(v);
        return true;
    }

    // Assigning makes the optional present, even for the value 0, which is what tells a given fact
    // from an absent one.
    template <class Int>
    bool setFact(std::string_view key, std::string_view value, std::size_t bytes, std::optional<Int>& target) {
        std::uint32_t v = 0;
        if (!check(key, parseNumber(value, bytes, v))) return false;
        target = static_cast<Int>(v);
        return true;
    }

    bool check(std::string_view key, const std::optional<Failure>& failure) {
        return !failure || fail(failure->code, std::string(key) + ": " + failure->what);
    }

    // Runs the checks that need the whole chip, then stores it. Does nothing when no chip is open,
    // as before the first header. It moves m_line back to the field or header concerned, since the
    // current line already belongs to the next chip or the end of the text.
    bool finishChip() {
        if (!m_chip) return true;
        for (const std::string_view required : {"ChipName", "GroupName"}) {
            if (m_seen.count(std::string(required)) == 0) {
                m_line = m_chipLine;
                return fail(Code::kMissingField, "chip without " + std::string(required));
            }
        }
        // A type is named by its ID under its mask; either alone names none.
        if ((m_seen.count(std::string(kDeviceId.name)) != 0) != (m_seen.count(std::string(kDeviceIdMask.name)) != 0)) {
            m_line = std::max(lineOf(kDeviceId.name), lineOf(kDeviceIdMask.name));
            return fail(Code::kMissingField, "DeviceId and DeviceIdMask go together");
        }
        if ((m_seen.count(std::string(kFactoryBitsWord.name)) != 0) !=
            (m_seen.count(std::string(kFactoryBitsMask.name)) != 0)) {
            m_line = std::max(lineOf(kFactoryBitsWord.name), lineOf(kFactoryBitsMask.name));
            return fail(Code::kMissingField, "FactoryBitsWord and FactoryBitsMask go together");
        }
        for (const AreaFields& a : kAreas) {
            const std::uint32_t start = a.start(*m_chip);
            const std::uint32_t size = a.size(*m_chip);
            if (fitsDataTextAddresses(start, size)) continue;
            m_line = std::max(lineOf(a.startName), lineOf(a.sizeName));
            return fail(Code::kBadNumber, std::string(a.area) + " area of 0x" + ValueToHex(size, 1) +
                                              " words from 0x" + ValueToHex(start, 1) + " runs past word 0xFFFFFF");
        }
        // Record and facts are added together, so facts[i] belongs to records[i]; readChipFacts
        // relies on this.
        m_result.records.push_back(std::move(*m_chip));
        m_result.facts.push_back(m_facts);
        m_chip.reset();
        return true;
    }

    std::size_t lineOf(std::string_view field) const {
        const auto it = m_seen.find(std::string(field));
        return it == m_seen.end() ? m_chipLine : it->second;
    }

    // Clears what was read so far, so that a failed parse never hands out part of a database.
    // Returns false so that callers can report and stop in one statement.
    bool fail(Code code, const std::string& what) {
        m_result.error.code = code;
        m_result.error.line = m_line;
        m_result.error.message = m_source + ":" + std::to_string(m_line) + ": " + what;
        m_result.records.clear();
        m_result.facts.clear();
        return false;
    }

    std::string m_source;
    ChipDbText m_result;
    // Empty until the first [chip] and after finishChip has stored a chip.
    std::optional<ChipRecord> m_chip;
    ChipFacts m_facts;
    std::size_t m_line = 0;
    std::size_t m_chipLine = 0;
    std::size_t m_editorLines = 0;
    std::map<std::string, std::size_t> m_seen;  // field name, line it was given on
};

}  // namespace

ChipDbText parseChipDbText(std::string_view text, std::string_view sourceName) {
    return Parser(sourceName).run(text);
}

std::string writeChipDbText(const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts) {
    std::string out =
        "# Brisel18 chip database, text form of DataChip.cfg (UTF-8).\n"
        "# Rebuild the database with: chipdb build DataChip.txt DataChip.cfg\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        out += '\n';
        // A facts list shorter than the records, or none at all, gives the remaining chips empty
        // facts.
        appendRecord(out, records[i], i < facts.size() ? facts[i] : ChipFacts{});
    }
    return out;
}

std::string writeChipFactsText(const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts) {
    std::string out =
        "# Brisel18 chip facts beside DataChip.cfg: device IDs and calibration words.\n"
        "# Written by chipdb build from DataChip.txt; edit that file instead.\n";
    for (std::size_t i = 0; i < records.size() && i < facts.size(); ++i) {
        if (facts[i].empty()) continue;
        out += '\n';
        out += kChipHeader;
        out += '\n';
        // These two are the fields finishChip requires of every chip, so the short block can be
        // read back by parseChipDbText; they are also the key ChipFactsTable::find looks up.
        appendField(out, "ChipName", records[i].ChipName);
        appendField(out, "GroupName", records[i].GroupName);
        appendFacts(out, facts[i]);
    }
    return out;
}
