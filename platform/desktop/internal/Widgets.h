#pragma once
// The widgets that present windows: one per window, made by its class, and
// kept equal to the model. Input on them becomes the platform's messages,
// posted to the window as input is; nothing here changes the model
// directly, except a top-level window that the person moved or resized.

#include <QLabel>
#include <QWidget>
#include <string>

#include "platform/user/Presentation.h"

namespace desktop {

// A widget for the window; `parent` is the widget of its parent window
// (null for a top-level window).
QWidget* MakeWidget(HWND hwnd, QWidget* parent);

// Brings the widget up to the model's state of `aspect`.
void Sync(QWidget* widget, HWND hwnd, user::Aspect aspect);

// The window a widget presents (null for another widget).
HWND HwndOf(const QObject* widget);

// Whether a control of `className` (lower case) and `style` is presented
// with a text: every button, and the statics that are neither icons nor
// rectangles or frames.
bool ShowsText(const std::string& className, DWORD style);
// A static's label as it shows text: wrapped between words from the top
// left, in a sunken frame for SS_SUNKEN.
void ShapeStaticText(QLabel* label, DWORD style);
// A static's text as its label shows it: "&&" an ampersand, a single "&"
// (which would mark a mnemonic) left out.
QString StaticText(const std::string& text);

}  // namespace desktop
