/*
 * Builds a local-time editor for a UTC FILETIME and turns its edited value back into UTC.
 */
#include "tools/kit/timepicker.h"

#include "ui/dialogkit.h"

namespace kh {

QDateTimeEdit* MakeLocalTimePicker(QWidget* parent, int id, FILETIME utc)
{
    auto* picker = new QDateTimeEdit(parent);
    Name(picker, id);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    picker->setDateTime(FileTimeToDateTime(utc).toLocalTime());
    return picker;
}

FILETIME PickedTime(const QDateTimeEdit* picker)
{
    QDateTime local = picker->dateTime();
    // The picked clock reading is marked as local time, so that toUTC applies the zone's offset.
    local.setTimeSpec(Qt::LocalTime);
    return FileTimeFromDateTime(local.toUTC());
}

} // namespace kh
