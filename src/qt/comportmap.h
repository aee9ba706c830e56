#pragma once
// Where the port names "COM1".."COM10" of the program lead on this machine.
// The operator's settings file "ports.ini" in the user's configuration
// folder holds one key a port in the group [ports], e.g.
// COM1=/dev/ttyUSB0; a port without a key takes its default.

#include <QString>

class ComPortMap {
public:
    static constexpr int kPortCount = 10;

    // The settings file in the application's configuration folder.
    static QString defaultIniPath();
    // COM1..COM4: USB serial adapters, the usual port of a desktop today;
    // COM5..COM8: the machine's own serial ports; COM9, COM10: USB modems
    // (CDC ACM), as some programmer boards present themselves.
    static QString defaultDevice(int number);
    // 1..10 for "COM1".."COM10" in any letter case, else 0.
    static int portNumber(const QString& portName);

    explicit ComPortMap(QString iniPath = defaultIniPath());

    // The device path for a port name; empty for a name that is no port.
    QString devicePath(const QString& portName) const;
    // The device a command line's port names: a path (one holding a '/')
    // as it is, else a port name through the map; empty for neither.
    QString deviceOf(const QString& portOrPath) const;
    // Makes port number (1..10) lead to path, kept in the file for later
    // runs. False for another number or when the file cannot be written.
    bool setDevicePath(int number, const QString& path) const;
    // Adds the defaults of the ports the file does not name yet, so that the
    // operator finds a complete file to edit. False when it cannot be written.
    bool writeDefaults() const;

    const QString& iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
};
