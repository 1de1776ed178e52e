#pragma once

// The window's panel as the stock frame it derives from.
#include <QFrame>

using TPanel = QFrame;
