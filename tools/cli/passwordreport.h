#pragma once
// The access passwords in the command line's words, for "doctor": a level
// that still opens with its default password, which is public, is a
// problem, cured by the command that changes it. No password is named.

#include <vector>

#include "portreport.h"

class PasswordStore;

// One "password" line a level, level 1 first.
std::vector<CheckLine> passwordCheckLines(const PasswordStore& store);
