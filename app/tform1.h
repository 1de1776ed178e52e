#pragma once

#include "as_found_keeper.h"
#include "check_group.h"
#include "controls_link.h"
#include "file_dialogs.h"
#include "module_session.h"
#include "result_message.h"
#include "port.h"
#include "settings_fields.h"
#include "widget_panel.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui { class TForm1; }

// The main window. It owns the controls, the control table and the module
// session (serial port, reply window, send-all run); its handlers are thin:
// each hands its event (a click, the line's received bytes, a timer's
// expiry) to the object that does the work. Errors raised inside a handler
// are shown in the error box, and the program goes on.
class NamedWidgets;
class WindowTitle;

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

    // The window's caption; the title adds the port's name and state to it:
    // "Quelmar Vibration Monitoring — /dev/ttyUSB0: open".
    const QString &caption() const { return m_caption; }

    // Entry 40*f + c is the control of field kind f for channel index c;
    // entries 960..965 are Button_Send1..Button_Send6; the rest stay empty.
    std::array<QWidget *, korva::kControlTableSize> ControlTable{};

    korva::Port &ComPort1() { return m_session->port(); }
    korva::ModuleSession &session() { return *m_session; }
    korva::ControlsLink &link() { return *m_link; }
    // Keeps the module's settings as found before a user's write.
    korva::AsFoundKeeper &asFoundKeeper() { return *m_asFound; }
    CheckGroup &checkGroup() { return *m_check; }
    WidgetPanel &panel() { return *m_panel; }

private:
    void fillControlTable(const NamedWidgets &controls);
    void connectHandlers(const NamedWidgets &controls);
    void showPortClosed();
    void showPortOpen();
    QString endRunsBeforePortChange(const QString &from, const QString &to);
    bool refusedWhileReading();
    // What the window does when its own requests end: a section's send, a
    // load shown in the controls, any other operation.
    void sectionSent(korva::ModuleRequest *request);
    void shown(korva::ModuleRequest *request);
    void told(korva::ModuleRequest *request);
    void showLoaded(const korva::OperationResult &result);
    // Tells the user what came of an operation, unless the window is quiet.
    void say(const korva::OperationResult &result, korva::ResultContext context = {});
    void tell(const QString &text);
    // The title after every open, close, failure, unplug and Setup.
    void showPortState();

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<WidgetPanel> m_panel;
    std::unique_ptr<korva::ModuleSession> m_session;
    std::unique_ptr<korva::ControlsLink> m_link;
    std::unique_ptr<korva::AsFoundKeeper> m_asFound;
    std::unique_ptr<CheckGroup> m_check;
    FileDialogSettings SaveDialog1;
    FileDialogSettings OpenDialog1;
    QString m_caption;
    // What ends under a change of port that stopped a run says nothing.
    bool m_quietForPortChange = false;
    WindowTitle *m_title = nullptr;
};
