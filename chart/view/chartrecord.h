#pragma once
// Reading and writing what a chart view holds: the chart record of a page file and chart
// templates (".kct"). Both read and check the whole record before the chart changes, so a
// refused one leaves the chart exactly as it was and LoadError() says why.
//
// Its reach: the view through IRecordView (recordview.h) alone, and of the shared state
// (sChartViewState) the object views, which a load replaces whole.

#include <cstdint>
#include <functional>

#include <QString>

class QIODevice;
class QWidget;

namespace kh {

class CChartView;
class IRecordView;
struct sChartViewState;

class CChartRecord {
public:
    CChartRecord(IRecordView& view, sChartViewState& state) : m_view(view), m_s(state) {}

    // --- The chart record of a page file (the version is the file's). Save fails on a short
    // write or an object that is in neither registry.
    bool Save(QIODevice& file);
    bool Load(QIODevice& file, int version);
    QString LoadError() const { return m_loadError; }

    // --- Chart templates: the chart's look (colours, bar width, panes, main series, indicators
    // and KPaint fibers with their views), never its drawing tools.
    // SaveTemplate writes the file whole or not at all; false, and the user told, when it cannot.
    bool SaveTemplate(const QString& fileName, uint32_t lockStamp);
    // False, and the user told, when the chart is locked or the file cannot be read or is
    // damaged. The chart keeps its symbol and period. A template from outside (any but the
    // chart's own copy) brings its alerts in with e-mail and trade switched off, and the user is
    // told which.
    bool ApplyTemplate(const QString& fileName, bool fromOutside = true);
    bool WriteTemplate(QIODevice& file, uint32_t lockStamp);
    bool ReadTemplate(QIODevice& file);
    // "Apply Template to Chart..." (32863), "Save Chart as Template..." (32864).
    void OnApplyTemplate();
    void OnSaveTemplate();
    // "Replicate" (32934): the chart copied into a new floating chart; null when none opened.
    CChartView* OnReplicate();

private:
    // The chooser's file, opened where the last template dialog was left (the data folder at
    // first); empty when cancelled.
    QString ChooseTemplateFile(bool save);
    bool Fail(const QString& why);
    bool SaveObjects(QIODevice& file);
    // The parts of Load after the head fields: each false with LoadError() set.
    struct sStagedRecord;
    bool ReadRecordHead(QIODevice& file, int version, sStagedRecord& r);
    bool ReadRecordObjects(QIODevice& file, int version, sStagedRecord& r);
    void ApplyRecord(sStagedRecord& r, int version);
    struct sStagedTemplate;
    bool ReadTemplateViews(QIODevice& file, int version, sStagedTemplate& t, const std::function<bool(const QString&)>& bad);
    void ApplyTemplateRecord(sStagedTemplate& t);

    IRecordView& m_view;
    sChartViewState& m_s;
    QString m_loadError;
};

// Picks the file of a template command: `save` asks for a name to write, starting in `folder`.
// Empty: cancelled. Tests install their own; the default shows the file dialog.
using TemplateFileChooser = std::function<QString(QWidget* parent, bool save, const QString& folder)>;
TemplateFileChooser SetTemplateFileChooser(TemplateFileChooser chooser);

} // namespace kh
