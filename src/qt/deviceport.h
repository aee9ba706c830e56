#pragma once
// The serial port the device hangs on (port of the main window), on Qt
// SerialPort: 19200 baud, 8 data bits, no parity, one stop bit, DTR held
// off, RTS held on, no flow control, bytes passed unchanged. The program
// names it "COM1".."COM10"; ComPortMap says which device that is here.
// An open port holds its device's PortLock, so a second program (or a
// second port of this one) given any name of the same device is refused
// until it is closed.

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <optional>

#include "link/serialport.h"
#include "qt/comportmap.h"
#include "qt/linewatch.h"
#include "system/lowlatency.h"
#include "system/portlock.h"

class DevicePort : public SerialPort {
public:
    explicit DevicePort(ComPortMap map = ComPortMap());

    // "COM1".."COM10"; refused (false) while the port is open or for any
    // other name.
    bool setPort(const QString& portName);
    const QString& port() const { return m_portName; }
    const ComPortMap& map() const { return m_map; }

    // Connected := True. False with the reason when the device is absent,
    // busy or no terminal; the caller shows its own message. The device's
    // lock is taken before its line is touched, so a refused open leaves
    // the holder's line as it was.
    bool open(QString& error);
    // Connected := False, the adapter's latency put back as it was and the
    // device's lock let go; harmless on a closed port.
    void close();
    // After an open that failed because another owner has the device: who
    // (its pid 0 when the system did not tell). Empty after any other
    // failure and while open.
    const std::optional<PortHolder>& holder() const { return m_holder; }

    // A device that goes away (its terminal hangs up or reports a resource
    // error) closes the port, which then counts as lost until it is opened
    // or closed again; lost is told why (in Russian, for the debug window),
    // from the event loop or from inside a read.
    void setLostHandler(std::function<void(const QString& reason)> lost) { m_onLost = std::move(lost); }
    bool lost() const { return m_lost; }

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
    void loseLine(const QString& reason);

    ComPortMap m_map;
    QString m_portName = QStringLiteral("COM1");
    PortLock m_lock;
    QSerialPort m_serial;
    LowLatency m_latency;
    LineWatch m_watch{[this](const QString& reason) { loseLine(reason); }};
    bool m_lost = false;
    std::function<void(const QString&)> m_onLost;
    std::optional<PortHolder> m_holder;
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    std::function<bool()> m_stillWanted;
};
