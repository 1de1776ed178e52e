#pragma once

namespace korva {

class SimulatedModule;

// Gives module number n (1 is the first) of a simulated rack an identity of its
// own, so that no two modules of the rack look alike: serial number 21070415 +
// n - 1, Modbus slave number 7 + n - 1 (kept within 1..247), IP address
// 192.168.0.(40 + n - 1) and MAC 00:1A:2B:3C plus 0x4DEE + n - 1 in the last
// two bytes. Module 1 keeps the factory identity. n runs from 1 to
// kMaxRackModules.
inline constexpr int kMaxRackModules = 200;
void giveRackIdentity(SimulatedModule &module, int n);

} // namespace korva
