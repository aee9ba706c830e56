#pragma once
// The SHA-256 of a file's bytes, as sha256sum prints it (64 lower-case hex
// digits), for the production log's record of which image a unit got.

#include <QString>
#include <string>

// Empty when the file cannot be read.
std::string fileSha256(const QString& path);
