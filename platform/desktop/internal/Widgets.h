#pragma once
// The widgets that present windows: one per window, made by its class, and
// kept equal to the model. Input on them becomes the platform's messages,
// posted to the window as input is; nothing here changes the model
// directly, except a top-level window that the person moved or resized.

#include <QWidget>

#include "platform/user/Presentation.h"

namespace desktop {

// A widget for the window; `parent` is the widget of its parent window
// (null for a top-level window).
QWidget* MakeWidget(HWND hwnd, QWidget* parent);

// Brings the widget up to the model's state of `aspect`.
void Sync(QWidget* widget, HWND hwnd, user::Aspect aspect);

// The window a widget presents (null for another widget).
HWND HwndOf(const QObject* widget);

}  // namespace desktop
