#pragma once
// Access levels of the administrative commands (which commands a level
// enables is CommandStates::applyAccessLevel). The operator's entry in the
// password dialog decides the level: 0 nothing unlocked, 1 the chip database
// editor and the firmware upgrade, 2 those and the debug window. The two
// passwords are kept only as salted, deliberately slow hashes (Argon2id of
// libsodium), so that the settings file gives them away to no one who reads
// it; nothing here logs an entry or a password.

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kDefaultLevel1Password = "quillbrookfen";
inline constexpr std::string_view kDefaultLevel2Password = "wobbler";

// The stored form of the two passwords: libsodium's self-describing hash
// strings ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"). A string that is
// no such hash matches no entry, so a damaged setting locks its level
// instead of opening it.
struct PasswordHashes {
    std::string level1;
    std::string level2;
};

// The hash of a password for storage, with a fresh random salt; nullopt only
// when the library cannot work (no memory for the hash). The password is
// taken as it is: callers that store a password lower it first
// (StoredPasswordText).
std::optional<std::string> HashPassword(std::string_view password);

// True when entry is the password behind hash.
bool PasswordMatches(std::string_view hash, std::string_view entry);

// What an administrator's new password becomes before it is hashed: entries
// are compared in lower case, so a password is kept in lower case too, or
// its capitals could never be typed to match. nullopt for an empty password,
// which would let an empty entry unlock the level.
std::optional<std::string> StoredPasswordText(std::string_view password);

// The level an entry gives (Windows-1251): lowered (LowerText), not trimmed;
// level 1 when it is the first password, then level 2 when it is the second.
int AccessLevelFor(std::string_view entry, const PasswordHashes& hashes);
