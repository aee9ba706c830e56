#pragma once
// The window's words for a port that would not open: after its message's
// usual lines, the cause and the cure, one a line (Windows-1251, lines
// joined by a lone carriage return, as every message of the window). Only
// what keeps a port from opening or from working is told: no device (and
// which there are), no access (the group, whether the user is in it, the
// command that puts the user in and that a new login is needed), another
// owner (its process), ModemManager probing the device (the udev rule that
// stops it). Empty when the checks find none of these.

#include <string>

#include "system/portcheckup.h"

std::string portAdvice(const PortCheckup& checkup);
