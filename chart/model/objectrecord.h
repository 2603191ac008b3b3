#pragma once
// One object record of a page or template section: source index, object header, class record
// and the trailing pieces the section carries (digits, alerts, pane levels) by file version.
// The shell's section readers and writers call these once per record, in registry order.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "chart/model/chartobject.h"

class QIODevice;

namespace kh {

class IChartObjectFactory;

// Writes the record; `sourceIndex` is the source's position in the section (-1 none).
bool WriteObjectRecord(QIODevice& file, const CChartObject& object, int32_t sourceIndex, eObjectSection section);

struct sObjectRecordRead {
    std::unique_ptr<CChartObject> object;  // null on failure
    int32_t sourceIndex = -1;              // as stored
    QString error;                         // why the section cannot be read on
};

// Reads one record; `factory` makes the object (a tool in the tool section). `sourceAt` gives the object of a stored source index (the section reader
// adds its base); an index other than -1 that names no object fails the record, as does an
// unknown type id (the class record's length is not stored, so nothing after it can be read).
// In order: the class record, the source binding (fibers bind their own indices later), the
// digits, the alerts, the pane levels, then SyncWithSource.
sObjectRecordRead ReadObjectRecord(QIODevice& file, int version, eObjectSection section,
                                   IChartObjectFactory& factory,
                                   const std::function<CChartObject*(int32_t)>& sourceAt);

} // namespace kh
