#pragma once

// The window's text field as the stock line edit it derives from.
#include <QLineEdit>

using TEdit = QLineEdit;
