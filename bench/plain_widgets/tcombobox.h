#pragma once

// The window's selector as the stock combo box it derives from.
#include <QComboBox>

using TComboBox = QComboBox;
