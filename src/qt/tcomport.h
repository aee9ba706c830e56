#pragma once
// The serial port the device hangs on (ComPort1 of the main window), on Qt
// SerialPort: 19200 baud, 8 data bits, no parity, one stop bit, DTR held
// off, RTS held on, no flow control, bytes passed unchanged. The program
// names it "COM1".."COM10"; ComPortMap says which device that is here.

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>

#include "link/serialport.h"
#include "qt/comportmap.h"

class TComPort : public SerialPort {
public:
    explicit TComPort(ComPortMap map = ComPortMap());

    // "COM1".."COM10"; refused (false) while the port is open or for any
    // other name.
    bool setPort(const QString& portName);
    const QString& port() const { return m_portName; }

    // Connected := True. False with the reason when the device is absent,
    // busy or no terminal; the caller shows its own message.
    bool open(QString& error);
    // Connected := False; harmless on a closed port.
    void close();

    bool connected() const override;
    // Waits for the bytes to leave in slices of a few milliseconds, letting
    // the interface run between them (see setWriteWait), so a cancel is not
    // dead while a stuck line holds a frame.
    bool write(std::string_view bytes) override;
    void setWriteWait(std::function<bool()> stillWanted) override { m_stillWanted = std::move(stillWanted); }
    // Sleeps in the system's wait for input (no polling), so a silent
    // device costs no processor time.
    ReadResult readByte(char& byte, int timeoutMs) override;

private:
    ComPortMap m_map;
    QString m_portName = QStringLiteral("COM1");
    QSerialPort m_serial;
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    std::function<bool()> m_stillWanted;
};
