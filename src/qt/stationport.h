#pragma once
// One programmer of the production station: a tile's work, run in that
// port's own thread by the gang (portgang.h). It keeps its own chip
// session (a copy of the window's, made before each round, since each
// unit's number is stamped into the image it programs), its own serial
// port, link and event pump, and runs the same unit as the command line
// (production/productionunit.h: number, stamp, program, verify, record).
// What the tile shows is kept here under a lock of its own and read by
// the window's thread; the jobs' questions were asked once for the round
// before it started, so nothing here waits for a person.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "link/eventpump.h"
#include "link/linkflags.h"
#include "link/steadylinkclock.h"
#include "ops/jobdisplay.h"
#include "ops/operatorturns.h"
#include "production/productionunit.h"
#include "production/serialsource.h"
#include "qt/comportmap.h"
#include "qt/portgang.h"
#include "qt/qteventpump.h"
#include "session/chipsession.h"
#include "session/staterecord.h"

class DeviceLink;
class DevicePort;
struct JobEnvironment;

enum class TileState : std::uint8_t { kReady, kWorking, kPassed, kFailed, kNoLink };

// What a tile shows; texts are the report's, converted.
struct TileView {
    QString port;    // "COM1"
    QString device;  // where the port map leads it
    TileState state = TileState::kReady;
    int percent = 0;
    QString step;     // the report's last line
    QString redLine;  // a failure's red lines, one a line
    std::optional<std::uint64_t> serial;
    double seconds = 0;
};

// What every tile of a round runs, fixed before the round starts.
struct StationRound {
    UnitPlan plan;
    UnitRecords records;  // the port is each tile's own
    // The operator's answers to the jobs' questions, asked once for the round.
    bool allowProtection = false;
    bool allowCalibration = false;
};

class StationPort final : public GangPort, public UnitJobs, private JobDisplay, private OperatorTurns {
public:
    // changed is called (in the port's thread) whenever the view changes;
    // cancel, when raised, ends the job under way as "Отмена" would.
    StationPort(QString port, const ComPortMap& map, std::function<void()> changed,
                const std::atomic<bool>& cancel);
    ~StationPort() override;

    // The round to run next and the session it runs on; only while the
    // port is idle in the gang.
    ChipSession& session() { return m_session; }
    void setRound(StationRound round);
    // What the last round's unit came to; read once the port ended it.
    const UnitResult& result() const { return m_result; }
    // The unit could not be started or recorded: the line must stop.
    bool recordFailed() const { return !m_result.recordError.empty(); }

    TileView view() const;

    // GangPort, in the port's thread.
    bool prepare() override { return true; }
    bool runRound(int round) override;
    void leave() override;

    // UnitJobs.
    JobOutcome run(const JobRequest& request) override;

private:
    // The pump of this port's waits: Qt's events of its thread, and the
    // station's cancel raised as the link's abort flag (as the job
    // dialog's "Отмена" raises it).
    class Pump final : public EventPump {
    public:
        Pump(const std::atomic<bool>& cancel, LinkFlags& flags) : m_cancel(cancel), m_flags(flags) {}
        void processEvents() override;

    private:
        QtEventPump m_qt;
        const std::atomic<bool>& m_cancel;
        LinkFlags& m_flags;
        bool m_raised = false;    // this cancel has been raised already
        bool m_standing = false;  // raised on the last round, still to be lowered
    };

    // The round's numbers as this tile takes them: each number shows on
    // the tile as soon as it is taken, before the chip is touched.
    class TileSerials final : public SerialSource {
    public:
        explicit TileSerials(StationPort& tile) : m_tile(tile) {}
        SerialSource* source = nullptr;
        std::optional<std::uint64_t> take(const std::string& port, std::string& error) override;
        bool passed(std::uint64_t number, const std::string& port, std::string& error) override {
            return source->passed(number, port, error);
        }
        bool failed(std::uint64_t number, const std::string& port, const UnitFailure& failure,
                    std::string& error) override {
            return source->failed(number, port, failure, error);
        }
        std::optional<std::uint64_t> nextUntaken() const override { return source->nextUntaken(); }

    private:
        StationPort& m_tile;
    };

    // Opens the port when it is not open (or was lost); false with the
    // tile showing "no link" and why.
    bool ensureOpen();
    void update(const std::function<void(TileView&)>& change);

    // JobDisplay: the tile's last line, red lines and gauge.
    void ReportLine(std::string_view text, ReportColour colour) override;
    void ReplaceReportLine(std::string_view text, ReportColour colour) override;
    void setGauge(int minimum, int maximum, int progress) override;
    void openDialog(const JobDialogSetup&) override {}
    void setStartButton(bool, bool) override {}
    void focusCancel() override {}
    void closeDialog() override {}
    // OperatorTurns: the round's answers.
    bool confirmStart() override { return true; }
    bool allowProtection(const std::vector<ProtectionChoice>&) override { return m_round.allowProtection; }
    bool allowCalibrationOverwrite(std::uint32_t, std::uint16_t, std::uint16_t) override {
        return m_round.allowCalibration;
    }
    std::optional<Marks> nextUserRun(const Marks&) override { return std::nullopt; }
    void acknowledgeEnd(int) override {}
    bool cancelRequested() const override { return m_cancel.load(); }
    void clearCancel() override {}

    QString m_portName;
    ComPortMap m_map;
    std::function<void()> m_changed;
    const std::atomic<bool>& m_cancel;
    ChipSession m_session;
    StationRound m_round;
    TileSerials m_serials{*this};
    UnitResult m_result;
    OperatorSettings m_settings = OperatorSettings::defaults();

    // Made in the port's thread, gone in leave().
    LinkFlags m_flags;
    SteadyLinkClock m_clock;
    std::unique_ptr<Pump> m_pump;
    std::unique_ptr<DevicePort> m_port;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<JobEnvironment> m_env;

    mutable std::mutex m_viewMutex;
    TileView m_view;
    std::vector<QString> m_redLines;
    bool m_lastRed = false;  // the report's last line is the last of m_redLines
};
