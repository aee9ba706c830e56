#pragma once
// The one place where the core's Windows-1251 texts meet QString.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

QString toQString(std::string_view cp1251Text);
// nullopt when the text holds a character that Windows-1251 cannot store.
std::optional<std::string> fromQString(const QString& text);
// Typed text for the core where a refusal would be worse than a stand-in: a
// character that Windows-1251 cannot hold becomes "?", as it would have in
// the original code page.
std::string fromQStringLossy(const QString& text);
// A message of the core, whose lines a lone carriage return joins, as a
// message box shows it.
QString toQMessage(std::string_view cp1251Text);
