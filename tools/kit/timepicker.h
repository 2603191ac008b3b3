#pragma once
// The tools' date-time pickers: a UTC time shown and edited in local time, "dd.MM.yyyy HH:mm".

#include <QDateTimeEdit>

#include "platform/filetime.h"

namespace kh {

QDateTimeEdit* MakeLocalTimePicker(QWidget* parent, int id, FILETIME utc);
FILETIME PickedTime(const QDateTimeEdit* picker);

} // namespace kh
