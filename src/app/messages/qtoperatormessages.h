#pragma once
// Message boxes of the operator, shown as Qt message boxes over the owner
// (or over the active window when there is none). While the owner is
// disabled behind a dialog of its own, the box goes over that dialog
// (execMessageBoxOver).

#include <QPointer>
#include <QWidget>

#include "text/operatormessages.h"

class QtOperatorMessages : public OperatorMessages {
public:
    explicit QtOperatorMessages(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    void inform(Title title, std::string_view text) override;
    bool confirm(Title title, std::string_view text) override;

private:
    QPointer<QWidget> m_owner;
};
