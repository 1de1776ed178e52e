#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korva {

// One module of a plant list: where it is reached, the settings file it is
// to hold, and the identity it is to have. An empty identity field (serial
// number, slave number, IP, MAC) means the module keeps its own.
struct PlantRow
{
    int line = 0;        // the list's line the row starts on (the header is line 1)
    QString port;        // a serial port or tcp://HOST:PORT, as written
    QString file;        // the settings file, its path made absolute from the list's folder
    QString serial;      // at most 9 characters
    std::optional<int> slave; // 0..255
    QStringList ip;      // four texts as the IP edits hold them, or none
    QStringList mac;     // six texts as the MAC edits hold them, or none
    QString tag;         // the engineer's name for the module
};

// Why a list was refused: its line and column, and what is wrong there.
struct PlantListError
{
    QString list;   // the list's file name, as the user knows it ("plant.csv")
    int line = 0;   // 0: the list as a whole
    QString column; // empty: the line as a whole
    QString text;   // "'10.0.0.300' is not an IP address"

    // "plant.csv line 4, column ip: '10.0.0.300' is not an IP address"
    QString message() const;
};

struct PlantList
{
    QList<PlantRow> rows;
    std::optional<PlantListError> error; // set: no rows are to be used
};

// What is wrong with a port as written, or nothing: the port check of the
// caller (which knows serial ports and device servers).
using PortCheck = std::function<QString(const QString &port)>;

// A plant list: a CSV file whose header row names the columns, in any order,
// in any case: port and file (required), serial, slave, ip, mac and tag
// (optional); no other. One row per module; rows with every field empty are
// left out. Values are taken without the blanks around them. A file is
// relative to folder and must be there; no two rows may name one port, or give
// one serial number, IP or MAC address.
PlantList parsePlantList(QByteArrayView bytes, const QString &listName, const QString &folder,
                         const PortCheck &portCheck = {});

// Reads the list at path, then parses it as above, files relative to its folder.
PlantList readPlantList(const QString &path, const PortCheck &portCheck = {});

} // namespace korva
