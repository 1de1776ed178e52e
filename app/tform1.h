#pragma once

#include "command_protocol.h"
#include "file_dialogs.h"
#include "port.h"
#include "send_all_sequencer.h"
#include "settings_fields.h"
#include "widget_panel.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui { class TForm1; }

// The main window. It owns the controls, the control table, the serial port,
// the command protocol (reply window, records, blocks) and the send-all
// sequencer; its handlers are thin: each hands its event to the object that
// does the work. Errors raised inside a handler are shown in the error box by
// the wiring, and the program goes on.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // The port defaults to the real serial port; tests pass a fake.
    explicit TForm1(std::unique_ptr<korva::Port> port = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // Event handlers. They raise korva::Error unchanged; the connections made
    // by the constructor show it.
    void Button_Send1Click(QObject *Sender);
    void Button_Send5Click(QObject *Sender);
    void Button_Send6Click(QObject *Sender);
    void ComboBox_Unit_Ch1Change(QObject *Sender);
    void Button_ConnectClick(QObject *Sender);
    void Button_DisConClick(QObject *Sender);
    void Button_SetConClick(QObject *Sender);
    void ComPort1RxChar(QObject *Sender, int Count);
    void Timer1Timer(QObject *Sender);
    void Button_All_LoadClick(QObject *Sender);
    void Button_All_SendClick(QObject *Sender);
    void Timer2Timer(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button_NSetClickClick(QObject *Sender);
    void Button_NLoadClickClick(QObject *Sender);
    void Button_M_SetClickClick(QObject *Sender);
    void Button_M_LoadClick(QObject *Sender);
    void SpeedButton_SaveClick(QObject *Sender);
    void SpeedButton1_LoadClick(QObject *Sender);
    void Label6Click(QObject *Sender);

    // Shows the SettingsImage in the controls and turns "Connect" lime.
    void load_disp();
    // Shows the network block (1) or the MAC block (11) in their edits.
    void net_disp(int selector);

    // Entry 40*f + c is the control of field kind f for channel index c;
    // entries 960..965 are Button_Send1..Button_Send6; the rest stay empty.
    std::array<QWidget *, korva::kControlTableSize> ControlTable{};

    korva::Port &ComPort1() { return *m_port; }
    korva::CommandProtocol &protocol() { return *m_protocol; }
    korva::SendAllSequencer &sequencer() { return *m_sequencer; }
    WidgetPanel &panel() { return *m_panel; }
    Ui::TForm1 &form() { return *ui; }

private:
    void fillControlTable();
    void connectHandlers();
    void onLineError(const QString &message);

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<korva::Port> m_port;
    std::unique_ptr<WidgetPanel> m_panel;
    std::unique_ptr<korva::SendAllSequencer> m_sequencer;
    std::unique_ptr<korva::CommandProtocol> m_protocol;
    FileDialogSettings SaveDialog1;
    FileDialogSettings OpenDialog1;
};

// The one main window of the program.
extern TForm1 *Form1;
