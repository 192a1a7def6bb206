#pragma once
// VKeyCode - the desktop programs' key codes: a key's virtual-key number
// with modifier bits (0x4000 Shift, 0x2000 Ctrl, 0x1000 Alt, 0x0800 Caps
// Lock, 0x8000 left mouse button). Shortcut tables and key handlers are
// written in these codes, so Qt's key events are turned into them here, in
// one place.

class QKeyEvent;

namespace numora {

class VKeyCode {
public:
    static constexpr int shift = 0x4000, ctrl = 0x2000, alt = 0x1000, capsLock = 0x0800, leftButton = 0x8000;

    // The virtual-key number of a Qt key; 0 for a key without one.
    static int virtualKey(int qtKey);
    // The key code of a key event, modifiers included; 0 when the key has no
    // virtual-key number.
    static int compose(const QKeyEvent* event);
};

}  // namespace numora
