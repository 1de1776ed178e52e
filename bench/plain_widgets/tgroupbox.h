#pragma once

// The window's group box as the stock group box it derives from.
#include <QGroupBox>

using TGroupBox = QGroupBox;
