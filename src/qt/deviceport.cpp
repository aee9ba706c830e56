#include "qt/deviceport.h"

#include <QDeadlineTimer>

#include "qt/qtext.h"
#include "system/systemerrortext.h"

namespace {
// Qt SerialPort tells the system's reason only as the C library's English
// text; the operator reads it in Russian where it is a known one.
QString operatorReason(const QString& systemText) {
    const std::optional<int> error = systemErrorNumber(systemText.toLocal8Bit().toStdString());
    return error ? toQString(systemErrorText(*error)) : systemText;
}
}  // namespace

DevicePort::DevicePort(ComPortMap map) : m_map(std::move(map)) {
    QObject::connect(&m_serial, &QSerialPort::errorOccurred, &m_serial, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError && m_serial.isOpen()) loseLine(operatorReason(m_serial.errorString()));
    });
}

bool DevicePort::setPort(const QString& portName) {
    if (connected() || ComPortMap::portNumber(portName) == 0) return false;
    m_portName = portName;
    return true;
}

bool DevicePort::open(QString& error) {
    if (connected()) return true;
    m_holder.reset();
    const QString path = m_map.devicePath(m_portName);
    switch (m_lock.acquire(path.toLocal8Bit().toStdString())) {
        case PortLock::Status::kTaken: break;
        case PortLock::Status::kBusy: {
            m_holder = m_lock.holder();
            const QString device = QString::fromLocal8Bit(m_holder->device);
            error = path + (device == path ? QString() : QStringLiteral(" (") + device + QStringLiteral(")")) +
                    QStringLiteral(" is in use by ") + QString::fromLocal8Bit(m_holder->describe());
            return false;
        }
        case PortLock::Status::kFailed:
            error = path + QStringLiteral(": ") + QString::fromLocal8Bit(m_lock.error());
            return false;
    }
    m_serial.setPortName(path);
    m_serial.setBaudRate(QSerialPort::Baud19200);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        error = path + QStringLiteral(": ") + m_serial.errorString();
        m_lock.release();
        return false;
    }
    // A pseudo-terminal or an adapter without modem lines refuses these;
    // the device does not need them to talk.
    m_serial.setDataTerminalReady(false);
    m_serial.setRequestToSend(true);
    // Each of the device's short answers would wait out the adapter's
    // latency timer.
    if (const auto device = describeSerialDevice(path.toLocal8Bit().toStdString()))
        m_latency.lower(*device, static_cast<int>(m_serial.handle()));
    m_serial.clearError();
    m_pending.clear();
    m_pendingPos = 0;
    m_lost = false;
    m_watch.watch(static_cast<int>(m_serial.handle()));
    return true;
}

void DevicePort::close() {
    m_watch.stop();
    m_lost = false;
    // Through the port's own descriptor, so before it goes.
    m_latency.restore();
    if (m_serial.isOpen()) m_serial.close();
    m_lock.release();
    m_pending.clear();
    m_pendingPos = 0;
}

bool DevicePort::connected() const { return m_serial.isOpen(); }

bool DevicePort::write(std::string_view bytes) {
    m_serial.clearError();
    const auto size = static_cast<qint64>(bytes.size());
    if (m_serial.write(bytes.data(), size) != size) return false;
    // 1000 ms in all plus 100 ms a byte, as generous as the line needs.
    QDeadlineTimer deadline(1000 + 100 * static_cast<qint64>(bytes.size()));
    // A frame takes at most 133 ms at 19200 baud; slices of 20 ms keep a
    // cancel click alive while a line with its flow stopped holds the bytes.
    constexpr int kSliceMs = 20;
    while (m_serial.bytesToWrite() > 0) {
        if (deadline.hasExpired()) {
            m_serial.clear(QSerialPort::Output);
            return false;
        }
        if (!m_serial.waitForBytesWritten(kSliceMs) && m_serial.error() != QSerialPort::TimeoutError) return false;
        m_serial.clearError();
        if (m_stillWanted && !m_stillWanted()) {
            m_serial.clear(QSerialPort::Output);
            return false;
        }
    }
    return true;
}

void DevicePort::loseLine(const QString& reason) {
    close();
    m_lost = true;
    if (m_onLost) m_onLost(reason);
}

SerialPort::ReadResult DevicePort::readByte(char& byte, int timeoutMs) {
    // The line may have gone while the interface ran between two bytes.
    if (!m_serial.isOpen()) return ReadResult::kFailed;
    if (m_pendingPos >= m_pending.size()) {
        m_pending = m_serial.readAll();
        m_pendingPos = 0;
        if (m_pending.isEmpty()) {
            m_serial.clearError();
            if (!m_serial.waitForReadyRead(timeoutMs)) {
                if (m_serial.error() == QSerialPort::TimeoutError) return ReadResult::kNothing;
                // A hung-up terminal reads as end of file, no error at all;
                // a resource error has closed the port already.
                if (m_serial.isOpen()) {
                    const QString gone = LineWatch::goneReason(static_cast<int>(m_serial.handle()));
                    if (!gone.isEmpty()) loseLine(gone);
                }
                return ReadResult::kFailed;
            }
            m_pending = m_serial.readAll();
            if (m_pending.isEmpty()) return ReadResult::kNothing;
        }
    }
    byte = m_pending[m_pendingPos++];
    return ReadResult::kByte;
}
