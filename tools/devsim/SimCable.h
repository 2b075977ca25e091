#pragma once

// The OBD-II datalog cable's side of its framed protocol, with a vehicle behind it that
// answers the J1979 requests the logger uses. Bytes in, bytes out, so the simulator program
// and in-process tests share one model.

#include "enginesim/EngineModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane::devsim {

using CableBytes = std::vector<std::uint8_t>;

// A serial cable listens at one speed and takes the set-speed command; a USB cable takes any
// host speed.
enum class CableModel { Serial, Usb };

// "cable-serial", "cable-usb".
std::optional<CableModel> parseCableModel(std::string_view name);

// What goes wrong on purpose: after answering this many vehicle messages the cable answers
// no more of them (-1: never).
struct CableFault {
    long quietAfter = -1;
};
// "quiet-after=N"; nothing for any other text.
std::optional<CableFault> parseCableFault(std::string_view text);

// The vehicle's current data, as the raw J1979 bytes.
struct SimVehicle {
    std::uint16_t engineSpeed = 0x1AF8; // quarter revolutions per minute: 1726 rpm
    std::uint8_t load = 0x4D;           // 77/255
    std::uint8_t coolant = 0x5A;        // 90 - 40 °C
    std::uint8_t intakeAir = 0x41;      // 65 - 40 °C
    std::uint8_t throttle = 0x26;       // 38/255
    std::uint8_t speed = 0x3C;          // 60 km/h
    std::uint8_t fuelStatus = 0x02;     // closed loop
    std::uint8_t shortTrim = 0x80;      // 0 %
    std::uint8_t longTrim = 0x80;       // 0 %
    std::uint16_t airflow = 0x0BB8;     // 30.00 g/s
    std::uint8_t obdRequirements = 1;   // OBD-II (California ARB)
    std::uint8_t oxygenSensors = 0x11;  // B1S1, B2S1
    std::string vin = "1FAFP42X8WF123456";
    bool power = true;
};

class SimCable {
public:
    explicit SimCable(CableModel model, int speed = 19200, CableFault fault = {});

    // Takes bytes the host sent while its line ran at lineBaud (0: not known, always taken)
    // and returns the cable's answers. A serial cable drops bytes sent at another speed than
    // its own, as a real line garbles them. Frames may arrive split over any number of calls.
    CableBytes receive(std::span<const std::uint8_t> bytes, int lineBaud);
    void dropPartialFrame() { m_pending.clear(); }
    bool hasPartialFrame() const { return !m_pending.empty(); }

    CableModel model() const { return m_model; }
    // The model text the cable answers with.
    std::string modelText() const;
    static constexpr const char* kSerialNumber = "B0412345";
    int speed() const { return m_speed; }
    int protocol() const { return m_protocol; }
    long vehicleMessages() const { return m_vehicleMessages; }
    SimVehicle& vehicle() { return m_vehicle; }
    // From now on the vehicle's data come from this engine, which runs on by
    // kSecondsPerRequest with every mode 1 request: a run is the same however fast the host
    // asks.
    void attachEngine(std::unique_ptr<enginesim::EngineModel> engine) {
        m_engine = std::move(engine);
    }
    // A J1850 PWM vehicle answers about ten requests a second.
    static constexpr double kSecondsPerRequest = 0.1;

private:
    // Length of the frame that starts the pending bytes: 0 when more bytes are needed.
    std::size_t frameLength() const;
    void handle(std::span<const std::uint8_t> frame, CableBytes& out);
    void answerVehicle(std::span<const std::uint8_t> message, CableBytes& out);
    void runEngine();

    CableModel m_model;
    int m_speed;
    CableFault m_fault;
    SimVehicle m_vehicle;
    std::unique_ptr<enginesim::EngineModel> m_engine;
    int m_protocol = 0;
    long m_vehicleMessages = 0;
    CableBytes m_pending;
};

} // namespace calvane::devsim
