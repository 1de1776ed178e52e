#pragma once

#include <functional>

class QObject;

namespace korva {

// Tells a server when a program opens or closes its device (Linux: inotify),
// through one inotify instance for all the servers of a thread: a user has
// only a few instances (128 by default), and one simulator serves racks of
// hundreds of modules.
namespace DeviceWatch {

// Called on the owner's thread after opens or closes of its device; closed
// is true when at least one of them was a close (or events were lost).
using Handler = std::function<void(bool closed)>;

// Starts watching device for owner, which must not be watching already.
// False when opens and closes cannot be watched (not Linux, no instance left,
// no such device).
bool add(QObject *owner, const char *device, Handler handler);
// Stops watching for owner; nothing when it does not watch.
void remove(QObject *owner);

} // namespace DeviceWatch

} // namespace korva
