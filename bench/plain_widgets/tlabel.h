#pragma once

// The window's static text as the stock label it derives from.
#include <QLabel>

using TLabel = QLabel;
