#pragma once
// The object lists of a page file: the object registry, the tool registry and the traffic
// light's section. Sources are stored as registry positions; a reader resolves a position only
// against the records already read, so a source always comes before what is computed from it.

#include <cstdint>
#include <vector>

#include <QString>

class QIODevice;

namespace kh {

class IChartObjectFactory;
class IChartRegistry;

// Every record of the object registry, in registry order.
bool WriteObjectRegistry(QIODevice& file, const IChartRegistry& registry);
// Appends the section's objects to the registry. Stored source positions are shifted by the
// registry's count before the read (returned in `base` when asked). An unknown kind, a source
// position that names no object read so far, or a short record fails the section: the rest of
// the file cannot be found behind a record of unknown length. `error` says why.
bool ReadObjectRegistry(QIODevice& file, int version, IChartRegistry& registry, IChartObjectFactory& factory,
                        int* base, QString* error);

bool WriteToolRegistry(QIODevice& file, const IChartRegistry& registry);
// The stored attached-object position is checked (-1 or an object of the registry) and not used.
bool ReadToolRegistry(QIODevice& file, int version, IChartRegistry& registry, IChartObjectFactory& factory,
                      QString* error);

// The traffic light's rows as a page holds them. Kept by the page while no traffic-light
// window takes them, and written back as read.
struct sTrafficLightRow {
    int32_t objectIndex = -1;  // position in the object registry
    uint32_t line = 0;
    QString alias;
    std::vector<uint32_t> marks;  // at most 16
};

struct sTrafficLightState {
    static constexpr uint32_t kMaxMarks = 16;
    std::vector<sTrafficLightRow> rows;
    uint32_t widths[3] = {110, 70, 80};  // "Alias", "Value", "Chart"
};

bool WriteTrafficLight(QIODevice& file, const sTrafficLightState& state);
// Version 68 and later; earlier pages have no such section (true, state untouched). A section
// cut short or with a damaged count fails (what follows cannot be found). A row naming a position
// that is not in the registry is whole all the same: it alone is left out, the rows around it
// are kept, and `dropped` says how many went and why. Pages of version 68 hold no column
// widths: `state`'s stay as they were.
bool ReadTrafficLight(QIODevice& file, int version, int objectCount, sTrafficLightState& state, QString* error,
                      QString* dropped = nullptr);

} // namespace kh
