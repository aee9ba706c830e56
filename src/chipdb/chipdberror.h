#pragma once
// How the text form of the chip database and its converters report a
// failure: a code for programs and a finished message for people, in UTF-8,
// led by the file name and, for text, the line ("DataChip.txt:12: ...").

#include <cstddef>
#include <cstdint>
#include <string>

struct ChipDbError {
    enum class Code : std::uint8_t {
        kNone,
        kSyntax,          // a line that is neither a field, "[chip]" nor a comment
        kUnknownField,
        kDuplicateField,  // the same field twice in one chip
        kBadNumber,       // not 0x-hex, or too large for the field
        kBadText,         // not a well-formed quoted text, or not Windows-1251
        kTooLong,         // more characters than the field holds
        kTooMany,         // more editor lines than a record holds
        kMissingField,    // a chip without ChipName or GroupName
        kBadRecordFile,   // a database file that is not whole records
        kIo,              // a file could not be read or written
    };

    Code code = Code::kNone;
    std::size_t line = 0;  // 1-based line of a text file; 0 when none applies
    std::string message;

    bool ok() const { return code == Code::kNone; }
};
