#include "fake_panel.h"

#include <stdexcept>

namespace {

using Control = FakePanel::Control;

Control edit(const QString &text) { return Control{Control::Edit, text, {}, -1, false, true, korva::ControlPanel::Background::Window}; }
Control selector(const QStringList &items)
{
    return Control{Control::Selector, items.value(0), items, 0, false, true, korva::ControlPanel::Background::Window};
}
Control check() { return Control{Control::Check, {}, {}, -1, false, true, korva::ControlPanel::Background::Window}; }

} // namespace

FakePanel::FakePanel()
{
    const QStringList used{"Used", "Not Used"};
    const QStringList opType{"NonLatch", "Latch", "ByPass"};
    for (int n = 1; n <= 4; ++n) {
        const QString N = QString::number(n);
        controls["Edit_Name_Ch" + N] = edit("Test ch" + N);
        controls["ComboBox_Used_Ch" + N] = selector(used);
        controls["ComboBox_Inp_Type" + N] = selector({"Accelerometer", "4~20mA"});
        controls["CheckBox_SS_Ch" + N] = check();
        controls["CheckBox_ST_Ch" + N] = check();
        controls["ComboBox_Unit_Ch" + N] =
            selector({"mm/s RMS", "in/s RMS", "mm/s Peak", "in/s Peak", "g RMS", "g Peak", "gE P-P"});
        controls["ComboBox_VChk_Ch" + N] = selector({"Check", "No Check"});
        controls["Edit_Damger_Ch" + N] = edit("8.0");
        controls["Edit_Alert_Ch" + N] = edit("5.0");
        controls["Edit_Damger1_Ch" + N] = edit("8.0");
        controls["Edit_Alert1_Ch" + N] = edit("5.0");
        controls["Edit_Damger2_Ch" + N] = edit("8.0");
        controls["Edit_Alert2_Ch" + N] = edit("5.0");
        controls["ComboBox_Relay_Ch" + N] = selector({"NE", "NDE"});
        controls["ComboBox_Atype_Ch" + N] = selector(opType);
        controls["Edit_Dtyme_Ch" + N] = edit("0.0");
        controls["ComboBox_Ttype_Ch" + N] = selector(opType);
        controls["Edit_Ttyme_Ch" + N] = edit("0.0");
        controls["Edit_Max_Ch" + N] = edit("25.0");
        controls["Edit_Min_Ch" + N] = edit("0.1");
        controls["Edit_Scale_Ch" + N] = edit("15.0");
        controls["Edit_Offset_Ch" + N] = edit("0.0");
        controls["Edit_Curr_Max_Ch" + N] = edit("20.0");
        controls["Edit_Curr_Min_Ch" + N] = edit("4.0");
    }
    controls["ComboBox_Used_Temp"] = selector(used);
    controls["CheckBox_Temp_Type"] = check();
    controls["Edit_Temp_H"] = edit("100");
    controls["ComboBox_Used_Rpm"] = selector(used);
    controls["ComboBox_Cnt_Rpm"] = selector({"1", "2", "3", "4", "5", "6", "7", "8"});
    controls["CheckBox_Speed_Type"] = check();
    controls["Edit_Speed_H1"] = edit("10.0");
    controls["Edit_Speed_L1"] = edit("5.0");
    controls["Edit_Speed_H2"] = edit("10.0");
    controls["Edit_Speed_L2"] = edit("5.0");
    controls["Edit_Speed_H3"] = edit("10.0");
    controls["Edit_Speed_L3"] = edit("5.0");
    controls["ComboBox_EvCnt"] = selector({"1", "2", "3", "4", "5"});
    controls["Edit_Node1"] = edit("1");
    controls["ComboBox_Com_Baud_S1"] = selector({"b9600", "b4800", "b2400", "b1200"});
    controls["ComboBox_Com_Data_S1"] = selector({"d8", "d7"});
    controls["ComboBox_Com_Stop_S1"] = selector({"s1", "s0.5", "s2", "s1.5"});
    controls["ComboBox_Com_Parity_S1"] = selector({"NON", "ODD", "EVEN"});
    controls["Edit_Serial_Nu_Ch1"] = edit("20200601");
    controls["Edit_Serial_Nu_Ch1"].enabled = false;
    const char *ip[] = {"192", "168", "0", "40"};
    for (int k = 0; k < 4; ++k)
        controls[QStringLiteral("Edit_Src_Ip%1").arg(k + 1)] = edit(ip[k]);
    const char *mac[] = {"00", "00", "00", "00", "00", "EE"};
    for (int k = 0; k < 6; ++k)
        controls[QStringLiteral("Edit_Mac%1").arg(k + 1)] = edit(mac[k]);
}

const FakePanel::Control &FakePanel::at(const QString &name) const
{
    auto it = controls.constFind(name);
    if (it == controls.constEnd())
        throw std::logic_error("no control named " + name.toStdString());
    return *it;
}

FakePanel::Control &FakePanel::at(const QString &name)
{
    auto it = controls.find(name);
    if (it == controls.end())
        throw std::logic_error("no control named " + name.toStdString());
    return *it;
}

void FakePanel::type(const QString &name, const QString &text)
{
    Control &c = at(name);
    c.text = text;
    if (c.kind == Control::Selector)
        c.index = -1;
    if (onChange)
        onChange(name);
}

void FakePanel::pick(const QString &name, int index)
{
    setItemIndex(name, index);
    if (onChange)
        onChange(name);
}

QString FakePanel::text(const QString &name) const { return at(name).text; }
void FakePanel::setText(const QString &name, const QString &text) { at(name).text = text; }
int FakePanel::itemIndex(const QString &name) const { return at(name).index; }

void FakePanel::setItemIndex(const QString &name, int index)
{
    Control &c = at(name);
    if (index >= 0 && index < c.items.size()) {
        c.index = index;
        c.text = c.items.at(index);
    } else {
        c.index = -1;
        c.text.clear();
    }
}

bool FakePanel::isChecked(const QString &name) const { return at(name).checked; }
void FakePanel::setChecked(const QString &name, bool checked) { at(name).checked = checked; }
bool FakePanel::isEnabled(const QString &name) const { return at(name).enabled; }
void FakePanel::setEnabled(const QString &name, bool enabled) { at(name).enabled = enabled; }
void FakePanel::setBackground(const QString &name, Background background) { at(name).background = background; }
