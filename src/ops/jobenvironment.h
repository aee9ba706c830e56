#pragma once
// What the device steps and the jobs work on, gathered by whoever runs them
// (the main window, the command-line tool, the tests): the chip session,
// the operator's settings and the link to the device, and where calibration
// words read are recorded (none: nowhere). Nothing here owns what it refers
// to.

class CalibrationBackup;
class ChipSession;
class DeviceLink;
struct OperatorSettings;

struct JobEnvironment {
    ChipSession& session;
    OperatorSettings& settings;
    DeviceLink& link;
    CalibrationBackup* calibrationBackup = nullptr;
};
