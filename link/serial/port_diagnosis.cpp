/*
 * Builds the advice that follows the system's error text when a port does not open.
 * explainOpenFailure tries the causes in a fixed order and returns the first that applies: a
 * missing device, something that is not a serial port, missing permissions, then another process
 * holding the port. On Unix the helpers look at the device's mode and group, this process's
 * identity, lock files and /proc. A helper that finds nothing returns an empty string, which sends
 * the caller on to the next cause. Nothing is cached, so an answer describes the system at the
 * moment of the call.
 */
#include "port_diagnosis.h"

#include "port_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>
#endif

namespace korva {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("korva::PortDiagnosis", text); }

// Both sentences start with a blank because explainOpenFailure appends them to a finished
// sentence.
QString existingPorts()
{
    const QList<PortInfo> ports = systemPorts();
    if (ports.isEmpty())
        return tr(" This computer reports no serial ports: is the adapter plugged in?");
    QStringList names;
    for (const PortInfo &port : ports) {
        const QString details = port.details();
        names << (details.isEmpty() ? port.name : QStringLiteral("%1 (%2)").arg(port.name, details));
    }
    return tr(" The serial ports on this computer: %1.").arg(names.join(QLatin1String("; ")));
}

const QString kGenericPermission = QStringLiteral(
    " Another program may be using the port, or your user may not be allowed to use serial ports. On Debian, add"
    " the user to the dialout group (sudo adduser $USER dialout), then log out and log in again.");

#ifdef Q_OS_UNIX

// Reads the short name Linux keeps for a process. If the process has ended, or there is no /proc,
// the file does not open and the name stays empty; describeProcess then shows the bare number.
QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString describeProcess(qint64 pid)
{
    const QString name = processName(pid);
    return name.isEmpty() ? tr("process %1").arg(pid) : tr("process %1 (%2)").arg(pid).arg(name);
}

// Signal 0 delivers nothing and just tests whether the process exists. EPERM means it exists but
// may not be signalled by this user, so it counts as alive. The test for pid > 0 comes first
// because kill takes 0 and negative numbers as process groups.
bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The lock file names under which a port is locked: its name with "/dev/"
// dropped and every "/" made "_", for the name as given and for the device it
// leads to.
QStringList lockNames(const QString &portName)
{
    QStringList names;
    // With "/dev/serial/by-id/x" linking to "/dev/ttyUSB0" this gives "LCK..serial_by-id_x" and
    // "LCK..ttyUSB0", so a lock is found whichever spelling its holder used. The canonical path is
    // empty when the file does not exist, and is then skipped.
    for (const QString &path : {portName, QFileInfo(portName).canonicalFilePath()}) {
        if (path.isEmpty())
            continue;
        QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        name.replace(u'/', u'_');
        name.prepend(QLatin1String("LCK.."));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// Looks for a lock file in the folders where programs commonly leave one and returns the first
// whose process is another, living one. Files that cannot be opened are passed over.
QString lockHolder(const QString &portName)
{
    const QStringList folders{QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/tmp"),             QStringLiteral("/var/tmp"),
                              QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString &folder : folders) {
        for (const QString &name : lockNames(portName)) {
            QFile lock(folder + u'/' + name);
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            // The process id comes first, as text (possibly padded) or as a binary int.
            const QByteArray text = lock.readAll();
            bool ok = false;
            // Text is tried first: "      1234\n" gives 1234. Content that is no number but
            // exactly as long as an int is copied out as one in native byte order; memcpy avoids
            // an unaligned read.
            qint64 pid = QString::fromLatin1(text).section(u'\n', 0, 0).trimmed().toLongLong(&ok);
            if (!ok && text.size() == int(sizeof(int))) {
                int binary = 0;
                std::memcpy(&binary, text.constData(), sizeof binary);
                pid = binary;
                ok = true;
            }
            // A lock left behind by a dead process holds nothing, and this process's own lock must
            // not be reported as another program's.
            if (ok && pid != ::getpid() && processAlive(pid))
                return tr("%1, which holds the lock file %2").arg(describeProcess(pid), lock.fileName());
        }
    }
    return {};
}

// Linux shows each open descriptor as a link in /proc/PID/fd. The links name the real device, so
// the port name is resolved before comparing. A process whose fd folder this user may not read
// lists no links, so an empty result does not prove that the port is free.
QString openFileHolder(const QString &portName)
{
    const QString device = QFileInfo(portName).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == ::getpid())
            continue;
        QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // The System filter is needed to list links that lead to device files.
        const QStringList links = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : links) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
                return describeProcess(pid);
        }
    }
    return {};
}

// Writes the mode as ls does. Bit 0 of the loop tests 0400 and bit 8 tests 0001, so a character
// device with mode 0660 gives "crw-rw----".
QString modeText(mode_t mode)
{
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : QStringLiteral("-");
    const char *letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (mode_t(1) << (8 - bit))) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString userName(uid_t uid)
{
    const passwd *user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

// Asks what this running process may use, not what the group database says; listedInGroup answers
// that. The effective group is tested separately because getgroups may leave it out.
bool inGroupNow(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    // A failed second call returns -1; clamping it to 0 makes the searched range empty, so the
    // answer is false.
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) != groups.begin() + std::max(got, 0);
}

// True when the group database lists the user in the group (which the login
// session may not know yet).
bool listedInGroup(const group &entry, const QString &user)
{
    // A user's primary group stands in the account entry and is often absent from the group's
    // member list, so it is compared first.
    const passwd *account = ::getpwnam(user.toLocal8Bit().constData());
    if (account && account->pw_gid == entry.gr_gid)
        return true;
    for (char **member = entry.gr_mem; member && *member; ++member) {
        if (QString::fromLocal8Bit(*member) == user)
            return true;
    }
    return false;
}

// Empty when the user may read and write the device, or it cannot be examined.
QString permissionProblem(const QString &portName)
{
    const QByteArray path = QFile::encodeName(portName);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    if (::access(path.constData(), R_OK | W_OK) == 0)
        return {};
    // Only a refusal by permissions is explained here. errno has to be read before another call
    // can change it.
    if (errno != EACCES)
        return {};

    const QString user = userName(::geteuid());
    const QString owner = userName(info.st_uid);
    const group *entry = ::getgrgid(info.st_gid);
    const QString groupName = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
    const QString mode = modeText(info.st_mode);
    const QString device = QFileInfo(portName).canonicalFilePath();
    const QString shown = device.isEmpty() || device == portName ? portName
                                                                  : QStringLiteral("%1 (%2)").arg(portName, device);

    // The owner is handled first because Unix applies the owner bits alone to the owner, even
    // where the group bits would allow more.
    if (info.st_uid == ::geteuid()) {
        return tr(" %1 belongs to you (%2), but its permissions %3 forbid reading and writing it; allow them with:"
                  " chmod u+rw %4")
            .arg(shown, user, mode, device.isEmpty() ? portName : device);
    }
    // Both bits are required, since a serial port is opened for reading and writing: 0660 passes,
    // while 0640 leaves only the read bit and fails.
    const bool groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (!groupMayUse) {
        return tr(" %1 (owner %2, group %3, permissions %4) may be used by its owner only, and you are %5. Ask the"
                  " administrator to give the group %3 read and write access to it, then join that group.")
            .arg(shown, owner, groupName, mode, user);
    }
    // A process gets its groups at login, so a user added later is listed in the database but not
    // yet in the session. Advising such a user to join the group again would not help.
    if (entry && !inGroupNow(info.st_gid) && listedInGroup(*entry, user)) {
        return tr(" %1 may be used by the group %2 (permissions %3). Your user %4 is a member of %2, but this"
                  " login session started before it joined: log out and log in again.")
            .arg(shown, groupName, mode, user);
    }
    return tr(" %1 may be used by the group %2 (permissions %3), and your user %4 is not a member of it. Join the"
              " group with: sudo adduser %4 %2 (or: sudo usermod -aG %2 %4), then log out and log in again.")
        .arg(shown, groupName, mode, user);
}

// What portName is when it exists but is not a terminal: a file, a folder, a
// device that refuses a terminal's settings; empty otherwise.
QString notASerialPort(const QString &portName, QSerialPort::SerialPortError error)
{
    struct stat info {};
    if (::stat(QFile::encodeName(portName).constData(), &info) != 0)
        return {};
    if (S_ISREG(info.st_mode))
        return tr("a file");
    if (S_ISDIR(info.st_mode))
        return tr("a folder");
    if (!S_ISCHR(info.st_mode))
        return tr("a special file");
    // A character device is probed further only when it refused the settings. The probe opens it
    // with O_NOCTTY, so that it cannot become this process's controlling terminal, and O_NONBLOCK,
    // so that the open does not wait for a carrier.
    if (error != QSerialPort::UnsupportedOperationError)
        return {};
    // A terminal's settings refused: by a device that is no terminal at all
    // (/dev/null), or by a terminal that cannot take these settings.
    const int descriptor = ::open(QFile::encodeName(portName).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const bool terminal = descriptor >= 0 && ::isatty(descriptor) == 1;
    if (descriptor >= 0)
        ::close(descriptor);
    return terminal ? QString() : tr("a device that is no terminal");
}

#endif

} // namespace

QString portHolder([[maybe_unused]] const QString &portName)
{
#ifdef Q_OS_UNIX
    // The lock files go first: they take a few opens, while the other search walks the descriptors
    // of every process it can read.
    const QString fromLock = lockHolder(portName);
    return fromLock.isEmpty() ? openFileHolder(portName) : fromLock;
#else
    return {};
#endif
}

QString portDevice(const QString &portName)
{
    if (!portName.contains(QLatin1Char('/')))
        return portName;
    // A path that does not exist has no canonical form, so the name is returned unchanged.
    const QString device = QFileInfo(portName).canonicalFilePath();
    return device.isEmpty() ? portName : device;
}

QString explainOpenFailure(const QString &portName, QSerialPort::SerialPortError error, const QString &retry)
{
    [[maybe_unused]] const QString again = retry.isEmpty() ? tr("click \"Connect\" again") : retry;
#ifdef Q_OS_WIN
    const bool missing = error == QSerialPort::DeviceNotFoundError;
#else
    // A permission error on a name that cannot be examined gets the general advice.
    const bool missing = error == QSerialPort::DeviceNotFoundError
        || (error != QSerialPort::PermissionError && !QFileInfo::exists(portName));
#endif
    if (missing)
        return tr(" There is no device %1.").arg(portName) + existingPorts();
#ifdef Q_OS_UNIX
    // Comes before the error code is filtered, because a file or folder is recognised by its type
    // whatever error the open gave.
    if (const QString what = notASerialPort(portName, error); !what.isEmpty())
        return tr(" %1 is %2, not a serial port.").arg(portName, what) + existingPorts();
#endif
    if (error != QSerialPort::PermissionError && error != QSerialPort::OpenError)
        return {};
#ifdef Q_OS_UNIX
    // Permissions go before the holder: closing the other program would not help a user who may
    // not open the device.
    if (const QString problem = permissionProblem(portName); !problem.isEmpty())
        return problem;
    if (const QString holder = portHolder(portName); !holder.isEmpty()) {
        return tr(" It is in use by %1. Close that program, or disconnect it from the port, then %2.")
            .arg(holder, again);
    }
    // Without a known holder an OpenError gives no further clue, so nothing is added; a permission
    // error goes on to the broader advice below.
    if (error == QSerialPort::OpenError)
        return {};
    if (QFileInfo::exists(portName))
        return tr(" Another program may be holding it open exclusively; close it and %1.").arg(again);
#endif
    return kGenericPermission;
}

QString lineLostAdvice()
{
    return tr(" When the device is back (plugged in again), click \"Connect\" to reconnect.");
}

} // namespace korva
