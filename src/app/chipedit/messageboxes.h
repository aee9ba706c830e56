#pragma once
// The operator's message boxes as real Qt boxes, for the chip database
// windows. The lone carriage return that joins the lines of a core message
// becomes a line break here.

#include <QString>
#include <string>
#include <string_view>

#include "image/operatormessages.h"

class QWidget;

class MessageBoxes final : public OperatorMessages {
public:
    // Boxes are centred on `parent`, or on the active window when it is null.
    explicit MessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}

    void inform(Title title, std::string_view text) override;
    bool confirm(Title title, std::string_view text) override;

private:
    QWidget* m_parent;
};

// A Windows-1251 message as the boxes show it: carriage returns as line breaks.
QString messageText(std::string_view cp1251Text);

// Typed text for the core; a character that Windows-1251 cannot hold
// becomes "?", as it would have in the original code page.
std::string toCp1251Lossy(const QString& text);
