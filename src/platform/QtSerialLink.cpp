#include "QtSerialLink.h"

#include "PortResolver.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

namespace calvane {

QtSerialLink::QtSerialLink() : m_port(std::make_unique<QSerialPort>()) {}

QtSerialLink::~QtSerialLink() {
    close();
}

bool QtSerialLink::open(int portIndex, QueueSizes queues) {
    close();
    m_inUse = false;
    const QString device = PortResolver::deviceFor(QString::fromStdString(portName(portIndex)));
    m_device = device.toStdString();
    if (device.isEmpty())
        return false;
    m_port->setPortName(device);
    // The receive queue: the larger of the two sizes, so a whole block reply always fits.
    m_port->setReadBufferSize(std::max({queues.first, queues.second, 0}));
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Qt reports a port that another program holds as a permission error; when the user
        // may open the device, that is what it is.
        const QFileInfo file(device);
        m_inUse = m_port->error() == QSerialPort::PermissionError && file.isReadable() &&
                  file.isWritable();
        m_port->clearError();
        return false;
    }
    return true;
}

std::function<void()> QtSerialLinkFactory::startThread(std::function<void()> work) {
    std::shared_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    return [thread] { thread->wait(); };
}

bool QtSerialLink::setFormat(int baud) {
    if (!m_port->isOpen())
        return false;
    const bool ok = m_port->setBaudRate(baud) && m_port->setDataBits(QSerialPort::Data8) &&
                    m_port->setParity(QSerialPort::NoParity) &&
                    m_port->setStopBits(QSerialPort::OneStop) &&
                    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_port->clearError();
        return false;
    }
    // Adapters that power the device from the modem lines want them up; a pseudo-terminal
    // refuses, which does not matter.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    m_port->clearError();
    return true;
}

bool QtSerialLink::checkError() {
    const QSerialPort::SerialPortError error = m_port->error();
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        // A dead port keeps reporting this error many thousand times a second until closed.
        m_port->close();
        m_port->clearError();
        m_gone = true;
        return true;
    }
    if (error != QSerialPort::NoError)
        m_port->clearError();
    return false;
}

void QtSerialLink::write(std::span<const std::uint8_t> bytes) {
    if (!m_port->isOpen())
        return;
    m_port->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Without an event loop the bytes leave only while the port is waited on.
    QDeadlineTimer deadline(2000);
    while (m_port->isOpen() && m_port->bytesToWrite() > 0 && !deadline.hasExpired()) {
        m_port->waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
        if (checkError())
            return;
    }
}

std::size_t QtSerialLink::read(std::span<std::uint8_t> buffer, int timeoutMs) {
    std::size_t got = 0;
    QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : 0);
    while (m_port->isOpen() && got < buffer.size()) {
        const qint64 n = m_port->read(reinterpret_cast<char*>(buffer.data() + got),
                                      static_cast<qint64>(buffer.size() - got));
        if (n > 0)
            got += static_cast<std::size_t>(n);
        if (checkError() || got == buffer.size() || deadline.hasExpired())
            break;
        m_port->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        if (checkError())
            break;
    }
    return got;
}

std::size_t QtSerialLink::bytesWaiting() {
    if (!m_port->isOpen())
        return 0;
    // Look at the port itself, not only at what an earlier read left in the buffer.
    m_port->waitForReadyRead(0);
    if (checkError())
        return 0;
    return static_cast<std::size_t>(m_port->bytesAvailable());
}

void QtSerialLink::purge() {
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->readAll();
    checkError();
}

void QtSerialLink::close() {
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
    m_gone = false;
}

} // namespace calvane
