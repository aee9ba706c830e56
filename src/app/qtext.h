#pragma once
// The one place where the core's Windows-1251 texts meet QString.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

QString toQString(std::string_view cp1251Text);
// nullopt when the text holds a character that Windows-1251 cannot store.
std::optional<std::string> fromQString(const QString& text);
