#pragma once
// The production station without its window: one tile per programmer
// ("COM1".."COM10" through the port map), each switched on or off, and one
// start that runs a unit on every switched-on tile at once, each in its own
// thread (PortGang, the command line's gang rule) with its own session and
// link, so that one tile failing, hanging or losing its device never stops
// or slows the others; the window's thread only starts rounds and reads
// the tiles. A failed tile can be run again alone. The shift's counts and
// the batch's live here too, so the window only shows them.
//
// The batch (production/productionbatch.h) and the log are the line's
// records; a unit whose records could not be written stops the line until
// they are set again, for a unit that cannot be accounted for must not be
// followed by more.

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ops/jobrequest.h"
#include "production/productionbatch.h"
#include "production/productionlog.h"
#include "production/serialstamp.h"
#include "production/stationtally.h"
#include "qt/comportmap.h"
#include "qt/stationport.h"

class ChipSession;
class PortGang;

// The records and image identity the units are written down with.
struct StationRecords {
    std::unique_ptr<ProductionBatch> batch;  // none: units are not numbered
    std::optional<SerialStamp> stamp;        // where the number goes; with a batch
    std::unique_ptr<ProductionLog> log;      // none: no log
    std::string chip;                        // "GROUP/NAME", UTF-8
    std::string imageSha256;
};

class StationLine : public QObject {
    Q_OBJECT
public:
    using Clock = StationTally::Clock;

    // One tile per port of map; clock stamps the units for the chart.
    explicit StationLine(ComPortMap map, QObject* parent = nullptr,
                         std::function<Clock::time_point()> clock = [] { return Clock::now(); });
    // Cancels the units under way (their devices get their stop) and waits
    // for the tiles' threads.
    ~StationLine() override;

    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    TileView tile(int index) const;
    bool isOn(int index) const { return m_on.at(static_cast<std::size_t>(index)); }
    void setOn(int index, bool on);
    // Whether the tile is in a round now.
    bool working(int index) const;
    bool busy() const;

    // The records of the rounds to come; only while no tile works.
    void setRecords(StationRecords records);
    const StationRecords& records() const { return m_records; }

    // Starts a unit of program on every switched-on tile not working now
    // (start), or on the one tile (rerun), each on a copy of session; the
    // answers are the operator's to the round's questions. The number of
    // tiles started; 0 when none could (no tile on, or the line stopped).
    int start(ChipSession& session, const std::vector<JobRequest>& program, bool allowProtection,
              bool allowCalibration);
    int rerun(int index, ChipSession& session, const std::vector<JobRequest>& program, bool allowProtection,
              bool allowCalibration);
    // Ends the units under way as "Отмена" would.
    void cancel();

    // Why the line stopped (UTF-8); empty while it runs.
    const std::string& stopReason() const { return m_stopReason; }
    const StationTally& tally() const { return m_tally; }

signals:
    // A tile's view changed (from any thread; delivered in the window's).
    void tileChanged(int index);
    // A tile's unit ended: counted already.
    void unitEnded(int index, bool passed);
    // No tile works any more.
    void idle();

private:
    int startOn(const std::vector<std::size_t>& indexes, ChipSession& session, const std::vector<JobRequest>& program,
                bool allowProtection, bool allowCalibration);
    void ended(std::size_t index);

    std::vector<StationPort*> m_tiles;
    std::vector<bool> m_on;
    std::vector<bool> m_working;
    std::unique_ptr<PortGang> m_gang;
    std::atomic<bool> m_cancel{false};
    StationRecords m_records;
    StationTally m_tally;
    std::function<Clock::time_point()> m_clock;
    std::string m_stopReason;
};

class OperatorMessages;

// The round's questions (a configuration that locks the chip, an image word
// over the calibration word), each asked once for every tile of the round
// before anything is sent. False when the operator declined one: the round
// must not start. The answers go to every tile.
bool askRoundQuestions(const ChipSession& session, const std::vector<JobRequest>& program, OperatorMessages& messages,
                       bool& allowProtection, bool& allowCalibration);
