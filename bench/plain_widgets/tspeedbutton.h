#pragma once

// The window's speed button as the stock push button it derives from.
#include <QPushButton>

using TSpeedButton = QPushButton;
