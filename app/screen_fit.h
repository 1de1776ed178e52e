#pragma once

#include <QRect>

#include <memory>

class QWidget;

// The window on screens smaller than the window (small laptops, high scaling):
// when the form with a title bar does not fit the screen's available area, it
// is placed in a scroll area no larger than that area, so that every control
// stays reachable; the scroll area carries the form's title and icon and
// follows changes of them. When it fits, the form itself is returned unchanged.
std::unique_ptr<QWidget> fitToScreen(std::unique_ptr<QWidget> form, const QRect &available);

// The height a title bar and frame are allowed above the form.
inline constexpr int kWindowFrameAllowance = 32;
