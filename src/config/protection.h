#pragma once
// Configuration options that lock a chip: code and data protection. Once
// programmed, a protected chip can no longer be read or verified, and only a
// bulk erase undoes it, so the front ends confirm such a configuration
// before a job programs it.

#include <string>
#include <vector>

class ConfigGrid;

struct ProtectionChoice {
    std::string field;   // Windows-1251, as the chip's editor lines name it
    std::string option;  // the chosen option's text
};

// Whether a field is one of the protection fields: CP, CPD, CP0..CP7, CPB,
// CPC, CPDF, CPP, CPSW, CPU, however a chip family names them. The clock
// divider CPUDIV shares the prefix but not the short name.
bool IsProtectionField(const std::string& name);

// The protection fields whose chosen option protects, in field order. An
// option protects when it fixes some bit of its word to 0: every PIC reads
// freely with its configuration erased (all ones), so a protection bit is
// active at 0, whatever the option's text says.
std::vector<ProtectionChoice> ProtectingOptions(const ConfigGrid& grid);

// "CP: Вкл, CPD: Вкл": the choices as a report line or a question names them.
std::string ProtectionList(const std::vector<ProtectionChoice>& choices);
