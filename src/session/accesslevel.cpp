#include "session/accesslevel.h"

#include <sodium.h>

#include "text/hextext.h"

namespace {

// sodium_init is cheap after the first call and safe from any thread.
bool sodiumReady() { return sodium_init() >= 0; }

}  // namespace

std::optional<std::string> HashPassword(std::string_view password) {
    if (!sodiumReady()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits (64 MiB, a fraction of a second) suit a dialog
    // an administrator waits on, and still make every guess expensive.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    std::string hash(out);
    sodium_memzero(out, sizeof out);
    return hash;
}

bool PasswordMatches(std::string_view hash, std::string_view entry) {
    if (!sodiumReady()) return false;
    // The library wants a terminated string of less than its buffer size.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, entry.data(), entry.size()) == 0;
}

std::optional<std::string> StoredPasswordText(std::string_view password) {
    if (password.empty()) return std::nullopt;
    return LowerText(password);
}

int AccessLevelFor(std::string_view entry, const PasswordHashes& hashes) {
    std::string lowered = LowerText(entry);
    int level = 0;
    // Both hashes are always checked, so the time taken tells nothing about
    // which password the entry was near.
    const bool first = PasswordMatches(hashes.level1, lowered);
    const bool second = PasswordMatches(hashes.level2, lowered);
    sodium_memzero(lowered.data(), lowered.size());
    if (first) level = 1;
    if (second) level = 2;
    return level;
}
