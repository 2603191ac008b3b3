/*
 * Writes and reads one object record as a run of pieces without lengths, so both functions must
 * agree on which pieces a section carries and in what order. Reading stops at the first piece that
 * fails, with an error text and no object; the half-built object is destroyed on return.
 */
#include "chart/model/objectrecord.h"

#include "chart/model/chartio.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"

namespace kh {

bool WriteObjectRecord(QIODevice& file, const CChartObject& object, int32_t sourceIndex, eObjectSection section)
{
    // The steps run in file order and stop at the first failure, leaving the part already written
    // in the file.
    if (!chartio::Put(file, sourceIndex) || !object.SaveHeader(file) || !object.Save(file))
        return false;
    if (section == eObjectSection::PageIndicators && !object.SaveDigits(file))
        return false;
    if (!object.SaveAlerts(file))
        return false;
    if (section != eObjectSection::PageTools && !object.SaveLinkedObjects(file))
        return false;
    return true;
}

sObjectRecordRead ReadObjectRecord(QIODevice& file, int version, eObjectSection section,
                                   IChartObjectFactory& factory,
                                   const std::function<CChartObject*(int32_t)>& sourceAt)
{
    sObjectRecordRead r;
    uint32_t typeId = 0;
    char16_t kindName[CChartObject::kKindNameChars];
    // The kind name is read only to move past it; the type id alone picks the class.
    if (!chartio::Get(file, r.sourceIndex) || !chartio::Get(file, typeId) ||
        !ReadExact(file, kindName, sizeof kindName)) {
        r.error = QStringLiteral("object header is short");
        return r;
    }
    std::unique_ptr<CChartObject> obj =
        section == eObjectSection::PageTools ? factory.CreateTool(typeId) : factory.CreateChartObject(typeId);
    if (!obj) {
        r.error = QStringLiteral("unknown object type %1").arg(typeId & CChartObjectKinds::kTypeIdMask);
        return r;
    }
    if (!obj->Load(file, version)) {
        r.error = QStringLiteral("class record is damaged");
        return r;
    }
    CChartObject* source = nullptr;
    // -1 leaves the source null, which is valid; any other index must resolve, and an empty
    // sourceAt resolves none.
    if (r.sourceIndex != -1) {
        source = sourceAt ? sourceAt(r.sourceIndex) : nullptr;
        if (!source) {
            r.error = QStringLiteral("source index %1 names no object").arg(r.sourceIndex);
            return r;
        }
    }
    if (!obj->IsFiber()) {
        const int input = obj->IsIndicator() ? static_cast<CIndicator*>(obj.get())->GetSourceSeries(0) : 0;
        obj->SetSource(source, input);
    }
    if (section == eObjectSection::PageIndicators && !obj->LoadDigits(file, version)) {
        r.error = QStringLiteral("digits are short");
        return r;
    }
    // Tool records hold alerts from version 44 on; trying to read them from an older file would
    // consume the bytes of the next record.
    const bool alerts = section == eObjectSection::PageTools ? version >= 44 : true;
    if (alerts && !obj->LoadAlerts(file, version)) {
        r.error = QStringLiteral("alerts are damaged");
        return r;
    }
    if (section != eObjectSection::PageTools && !obj->LoadLinkedObjects(file, version)) {
        r.error = QStringLiteral("pane levels are damaged");
        return r;
    }
    obj->SyncWithSource();
    r.object = std::move(obj);
    return r;
}

} // namespace kh
