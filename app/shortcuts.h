#pragma once

#include <QString>

#include <array>

class QWidget;

// The window's keys: one for every button. A key clicks its button, so it does
// exactly what the click does, including the latching of Connect and Dis Con,
// and nothing while the button is disabled. The buttons never take the focus,
// so the keys are the keyboard's way to them. None of them is a key a text
// field or a selector uses for editing (no Ctrl+A/C/V/X/Z, no plain letters).
struct ButtonKey {
    const char *button; // the button's object name
    const char *keys;   // in QKeySequence's portable text form
    const char *action; // the button as a screen reader names it
};

inline constexpr std::array<ButtonKey, 20> kButtonKeys = {{
    {"Button_Connect", "F2", "Connect"},
    {"Button_DisCon", "Shift+F2", "Dis Con"},
    {"Button_SetCon", "F3", "Setup"},
    {"Button_Send1", "Ctrl+1", "CH1 Send Set"},
    {"Button_Send2", "Ctrl+2", "CH2 Send Set"},
    {"Button_Send3", "Ctrl+3", "CH3 Send Set"},
    {"Button_Send4", "Ctrl+4", "CH4 Send Set"},
    {"Button_Send5", "Ctrl+5", "AUX Send Set"},
    {"Button_Send6", "Ctrl+6", "SYSTEM Send Set"},
    {"Button_All_Load", "F5", "All Load"},
    {"Button_All_Send", "Shift+F5", "All Send"},
    {"Button_NLoadClick", "F7", "Net Config Load"},
    {"Button_NSetClick", "Shift+F7", "Net Config Set"},
    {"Button_M_Load", "F8", "MAC Address Load"},
    {"Button_M_SetClick", "Shift+F8", "MAC Address Set"},
    {"Button1", "F9", "Time Syn"},
    {"Button_Compare", "F4", "Compare"},
    {"Button_Trace", "Ctrl+T", "Trace"},
    {"SpeedButton2", "Ctrl+S", "Save"},
    {"SpeedButton3", "Ctrl+O", "Open"},
}};
inline constexpr const char *kHelpKey = "F1";

// The text of the help box F1 shows: every key and what it does.
QString keysHelpText();

// Gives the window its keys, adds each key to its button's tooltip, and puts
// the help box on F1.
void installButtonKeys(QWidget *window);
