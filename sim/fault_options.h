#pragma once

#include <QtGlobal>

namespace korva {

// How the simulated module misbehaves. The defaults give a healthy module.
struct FaultOptions
{
    // Never answers anything.
    bool silent = false;
    // Answers the first N commands, then none (-1: no limit).
    int answerLimit = -1;
    // Never answers this byte (-1: none). It matches the command byte of the
    // one-byte commands, and both the lead byte (0x02, 0x06) and the code
    // (0x81, 0x91) of the framed commands and read requests.
    int ignoredCommand = -1;
    // Answers this set command (0x24, 0x25, 0x26 or 0x40) and takes its
    // payload, but keeps nothing of it (-1: none).
    int forgottenCommand = -1;
    // Answers every set (the one-byte set commands and the framed network and
    // MAC blocks) with this byte instead of its own, keeping what it takes as
    // usual (-1: its own answer).
    int setAnswer = -1;
    // Answers load-all with only this many bytes of the image (-1: all 464).
    int shortLoadBytes = -1;
    // Holds every answer back this long, in milliseconds.
    int replyDelayMs = 0;
    // Answers with random bytes, as many as a true answer has.
    bool randomReplies = false;
    // Stores an empty serial number (byte 0 of the system record is 0) as it
    // comes; a healthy module keeps the serial number it has then.
    bool storeEmptySerial = false;
    quint32 randomSeed = 1;
    // At this command (1 is the first) sends half of its answer and then
    // leaves the line for good (-1: never).
    int vanishAtCommand = -1;
    // A payload or frame whose bytes stop arriving is given up after this
    // long without a byte, in milliseconds.
    int payloadTimeoutMs = 1000;
};

} // namespace korva
