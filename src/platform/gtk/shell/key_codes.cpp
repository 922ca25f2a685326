/*
 * Translates between XKB keycodes and web key names by scanning one constant table in either
 * direction. The table stores kernel key codes and both functions add the same offset, so a listed
 * key survives the round trip unchanged.
 */
#include "platform/gtk/shell/key_codes.h"

#include <linux/input-event-codes.h>

#include <string_view>

namespace vantarel::gtkshell {
namespace {

// KEY_A is 30 in the kernel header, so its XKB keycode is 38.
constexpr unsigned kEvdevOffset = 8;

// `code` views a string literal, which lives as long as the program, so the table owns no memory.
struct Key {
    unsigned evdev;
    std::string_view code;
};

// One entry serves both directions. The scans stop at the first match, so a repeated key code or
// name would hide the later entry; without repeats the order has no effect.
constexpr Key kKeys[] = {
    {KEY_A, "KeyA"}, {KEY_B, "KeyB"}, {KEY_C, "KeyC"}, {KEY_D, "KeyD"}, {KEY_E, "KeyE"},
    {KEY_F, "KeyF"}, {KEY_G, "KeyG"}, {KEY_H, "KeyH"}, {KEY_I, "KeyI"}, {KEY_J, "KeyJ"},
    {KEY_K, "KeyK"}, {KEY_L, "KeyL"}, {KEY_M, "KeyM"}, {KEY_N, "KeyN"}, {KEY_O, "KeyO"},
    {KEY_P, "KeyP"}, {KEY_Q, "KeyQ"}, {KEY_R, "KeyR"}, {KEY_S, "KeyS"}, {KEY_T, "KeyT"},
    {KEY_U, "KeyU"}, {KEY_V, "KeyV"}, {KEY_W, "KeyW"}, {KEY_X, "KeyX"}, {KEY_Y, "KeyY"},
    {KEY_Z, "KeyZ"},
    {KEY_0, "Digit0"}, {KEY_1, "Digit1"}, {KEY_2, "Digit2"}, {KEY_3, "Digit3"},
    {KEY_4, "Digit4"}, {KEY_5, "Digit5"}, {KEY_6, "Digit6"}, {KEY_7, "Digit7"},
    {KEY_8, "Digit8"}, {KEY_9, "Digit9"},
    {KEY_F1, "F1"}, {KEY_F2, "F2"}, {KEY_F3, "F3"}, {KEY_F4, "F4"}, {KEY_F5, "F5"},
    {KEY_F6, "F6"}, {KEY_F7, "F7"}, {KEY_F8, "F8"}, {KEY_F9, "F9"}, {KEY_F10, "F10"},
    {KEY_F11, "F11"}, {KEY_F12, "F12"}, {KEY_F13, "F13"}, {KEY_F14, "F14"},
    {KEY_F15, "F15"}, {KEY_F16, "F16"}, {KEY_F17, "F17"}, {KEY_F18, "F18"},
    {KEY_F19, "F19"}, {KEY_F20, "F20"}, {KEY_F21, "F21"}, {KEY_F22, "F22"},
    {KEY_F23, "F23"}, {KEY_F24, "F24"},
    {KEY_SPACE, "Space"}, {KEY_TAB, "Tab"}, {KEY_ENTER, "Enter"},
    {KEY_BACKSPACE, "Backspace"}, {KEY_DELETE, "Delete"}, {KEY_INSERT, "Insert"},
    {KEY_HOME, "Home"}, {KEY_END, "End"}, {KEY_PAGEUP, "PageUp"},
    {KEY_PAGEDOWN, "PageDown"}, {KEY_LEFT, "ArrowLeft"}, {KEY_RIGHT, "ArrowRight"},
    {KEY_UP, "ArrowUp"}, {KEY_DOWN, "ArrowDown"}, {KEY_ESC, "Escape"},
    {KEY_MINUS, "Minus"}, {KEY_EQUAL, "Equal"}, {KEY_LEFTBRACE, "BracketLeft"},
    {KEY_RIGHTBRACE, "BracketRight"}, {KEY_BACKSLASH, "Backslash"},
    {KEY_SEMICOLON, "Semicolon"}, {KEY_APOSTROPHE, "Quote"}, {KEY_GRAVE, "Backquote"},
    {KEY_COMMA, "Comma"}, {KEY_DOT, "Period"}, {KEY_SLASH, "Slash"},
    {KEY_KP0, "Numpad0"}, {KEY_KP1, "Numpad1"}, {KEY_KP2, "Numpad2"}, {KEY_KP3, "Numpad3"},
    {KEY_KP4, "Numpad4"}, {KEY_KP5, "Numpad5"}, {KEY_KP6, "Numpad6"}, {KEY_KP7, "Numpad7"},
    {KEY_KP8, "Numpad8"}, {KEY_KP9, "Numpad9"}, {KEY_KPPLUS, "NumpadAdd"},
    {KEY_KPMINUS, "NumpadSubtract"}, {KEY_KPASTERISK, "NumpadMultiply"},
    {KEY_KPSLASH, "NumpadDivide"}, {KEY_KPDOT, "NumpadDecimal"},
    {KEY_KPENTER, "NumpadEnter"}, {KEY_PAUSE, "Pause"}, {KEY_SYSRQ, "PrintScreen"},
    {KEY_SCROLLLOCK, "ScrollLock"},
};

}  // namespace

// The offset is added to the table's side and not subtracted from the argument, so a keycode below
// 8 matches nothing and does not wrap around.
std::string codeForKeycode(unsigned xkbKeycode) {
    for (const Key& key : kKeys)
        if (key.evdev + kEvdevOffset == xkbKeycode) return std::string(key.code);
    return {};
}

// The name must match exactly, case included: "Digit1" gives 2 + 8 = 10. Since the offset makes a
// found keycode at least 8, the 0 for an unknown name cannot be mistaken for a key.
unsigned keycodeForCode(const std::string& code) {
    for (const Key& key : kKeys)
        if (key.code == code) return key.evdev + kEvdevOffset;
    return 0;
}

}  // namespace vantarel::gtkshell
