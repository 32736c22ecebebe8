#pragma once
// Macro events as the macro text reader gives them to encodeMacroEvents: the
// event name ("keyDown", "keyUp", "mDown", "mUp", "delay", "RelativeXY") and
// its value (a key code as the key table writes it, a delay, or "x,y").
//
// The reader and the encoder are members of device_data_handler, because the
// key codes come from the key table of the handler's running applier.
#include <QPair>
#include <QString>
#include <QVector>

using MacroEvent = QPair<QString, QString>;
using MacroEventList = QVector<MacroEvent>;

// The event text stops growing once it holds this many items.
constexpr int kMacroItemLimit = 798;
