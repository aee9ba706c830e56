// The shared device suite in process (simulated time) and over a
// pseudo-terminal to the devsim program through the POSIX serial port.

#include "devicesuite.h"

INSTANTIATE_TEST_SUITE_P(Lines, DeviceSuite, ::testing::Values(&kInProcessLine, &kDevsimPtyLine), lineName);
INSTANTIATE_TEST_SUITE_P(Lines, DeviceFaults, ::testing::Values(&kInProcessLine, &kDevsimPtyLine), lineName);
