// A month of simulated use on the fake desktop and clock, with faults: random input and idleness,
// application changes, suspend and resume, lock and unlock, stalls, wall-clock changes, a failing
// idle probe, failing and succeeding saves, pauses, stops and restarts, across the daylight-saving
// changes of two zones (one that skips midnight). After every tick the ledger's invariants hold;
// every so often the history file is read back and must give the same figures as the running
// tracker; and a stretch of quiet ticks at the end of each day must leave the heap as it found it.
//
// Seeded and reproducible. LUMBREL_CAMPAIGN_DAYS (default 30) and LUMBREL_CAMPAIGN_SEED change
// the length and the run; a failure names the seed, the day and the tick.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ledger/periods.h"
#include "ledger/history/store.h"
#include "shell/win32_values.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/shell/live_bytes.h"
#include "tests/shell/memory_files.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

std::int64_t environmentNumber(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

using timeline::wallOnly;

std::string dateOf(const instant& t) {
    return formatRfc3339(t).substr(0, 10);
}

// Each leg runs in one zone, from its first morning, with one late session over the night of
// the zone's daylight-saving change. Between the legs the tracker is restarted on the same file.
struct leg {
    const char* zone;
    const char* firstMorning;
    const char* changeNight;  // a session starts here and runs over the change
};
const leg legs[] = {
    // The clocks skip from Saturday 23:59:59 to Sunday 01:00.
    {"America/Santiago", "2025-08-31T08:00:00-04:00", "2025-09-06T22:30:00-04:00"},
    // The clocks go back from 03:00 to 02:00.
    {"Europe/Berlin", "2025-10-19T08:00:00+02:00", "2025-10-26T01:00:00+02:00"},
};

enum fault : std::size_t {
    appChange, noWindow, idleStretch, lock, suspend, stall, clockSet, clockJitter, probeFailure,
    failingSaves, failedSave, pause, stopAndStart, endSession, taskAdded, taskDeleted, restart, faultKinds
};
constexpr std::array<const char*, faultKinds> faultNames = {
    "application changes", "no foreground window", "idle stretches", "locks", "suspends", "stalls",
    "wall clock set (over 1 s)", "wall clock jitter (under 1 s)", "idle probe failures",
    "stretches of failing saves", "failed saves", "pauses and resumes", "stops and restarts of a session",
    "end-of-session checkpoints", "tasks added", "task deletions", "tracker restarts"};

const std::u16string apps[] = {u"C:\\Windows\\System32\\notepad.exe", u"C:\\Program Files\\Editor\\code.exe",
                               u"C:\\Program Files\\Mail\\outlook.exe", u"D:\\Tools\\build.x64.exe",
                               u"C:\\Program Files\\Browser\\browser.exe"};

class campaign {
public:
    explicit campaign(std::uint64_t seed) : seed_(seed), rng_(seed) {}

    void run(int days) {
        const int firstLegDays = (days + 1) / 2;
        for (std::size_t l = 0; l < std::size(legs); ++l) {
            const int legDays = l == 0 ? firstLegDays : days - firstLegDays;
            if (legDays == 0) {
                continue;
            }
            scopedZone zone(legs[l].zone);
            startTracker(legs[l]);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            for (int d = 0; d < legDays; ++d) {
                day(legs[l], d);
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
                ++days_;
            }
            quitTracker();
        }
    }

    std::int64_t changesCrossed() const { return changesCrossed_; }

    void report() const {
        std::cout << "fault campaign, seed " << seed_ << ": " << days_ << " days, " << ticks_ << " ticks, "
                  << reloads_ << " reloads compared, " << spans_ << " spans recorded\n";
        std::int64_t injected = 0;
        for (std::size_t k = 0; k < faultKinds; ++k) {
            std::cout << "  " << faultNames[k] << ": " << counts_[k] << "\n";
            injected += counts_[k];
        }
        std::cout << "  faults injected in all: " << injected << "\n";
        std::cout << "  daylight-saving changes crossed while tracking: " << changesCrossed_ << "\n";
        if (quietChecks_ > 0) {
            std::cout << "  heap over " << quietChecks_ << " quiet stretches of " << quietTicks
                      << " ticks: largest growth " << largestQuietGrowth_ << " bytes; " << firstDayHeap_
                      << " bytes live after the first day, " << lastDayHeap_ << " after the last\n";
        } else {
            std::cout << "  heap not counted in this build\n";
        }
    }

private:
    static constexpr int quietTicks = 600;
    static constexpr std::int64_t reloadEvery = 2500;  // ticks between comparisons with the file

    std::int64_t monoNow() const { return clock_.current.mono; }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    duration between(duration low, duration high) {
        return duration(std::uniform_int_distribution<std::int64_t>(low.count(), high.count())(rng_));
    }
    std::string where() const {
        return "seed " + std::to_string(seed_) + ", day " + std::to_string(days_) + ", tick " + std::to_string(ticks_) +
               ", " + formatRfc3339(clock_.current);
    }

    // ---- The tracker's life -----------------------------------------------------------------

    void startTracker(const leg& l) {
        os_.emplace();
        w_.emplace(*os_, clock_, files_);
        buildWindow(*w_, *os_, true);
        const instant morning = parseRfc3339(l.firstMorning).value();
        if (days_ == 0) {
            clock_.current = toLocal(morning);
            clock_.current.hasMono = true;
            clock_.current.mono = hours(24).count();
            wallOffset_ = duration(0);
        } else {
            ++counts_[restart];
            moveTrueTimeTo(morning);
        }
        // Start-up has loaded the history, and noted the identity of the file loaded, so a save
        // never replaces another's.
        checked_ = compared_ = w_->tracking().ledger().History.size();
        lastInputMono_ = monoNow();
        lastOffset_ = clock_.current.offset;
        front(0);
    }

    void quitTracker() {
        w_->windowProc(w_->windows().hwnd(), wmCommand, ids::quit, 0);
        w_.reset();
        os_.reset();
    }

    void day(const leg& l, int index) {
        // The machine wakes in the morning; on the day of the change night, late in the evening
        // (or in the small hours) instead, so that a session runs over the change.
        const instant changeNight = toLocal(parseRfc3339(l.changeNight).value());
        instant start = addCalendar(toLocal(parseRfc3339(l.firstMorning).value()), 0, 0, index);
        const bool overTheChange = dateOf(start) == dateOf(changeNight);
        start = overTheChange ? changeNight : start + between(minutes(0), minutes(90));
        changeNight_ = overTheChange;
        if (overTheChange && wallOffset_ != duration(0)) {
            // Time synchronisation on waking, so that the night's change happens on the wall
            // clock while the session runs.
            ++counts_[clockSet];
            setWallClock(-wallOffset_);
        }
        moveTrueTimeTo(start);
        w_->windowProc(w_->windows().hwnd(), win::wmPowerBroadcast, win::pbtApmResumeAutomatic, 0);
        lastInputMono_ = monoNow();
        if (!w_->tracking().ledger().Current) {
            beginSession();
        }
        const std::int64_t workUntil = monoNow() + between(overTheChange ? hours(4) : hours(1) + minutes(30), hours(4)).count();
        while (monoNow() < workUntil) {
            step();
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        quietStretch();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        compareWithTheFile();
        if (chance(0.7)) {
            click(ids::stop);
        }
        if (chance(0.2)) {
            ++counts_[endSession];
            w_->windowProc(w_->windows().hwnd(), win::wmQueryEndSession, 0, 0);
        }
        w_->windowProc(w_->windows().hwnd(), win::wmPowerBroadcast, win::pbtApmSuspend, 0);
        afterEvent();
    }

    // The machine sleeps meanwhile: both clocks move on, no tick arrives.
    void moveTrueTimeTo(const instant& target) {
        const instant trueWall = wallOnly(clock_.current) - wallOffset_;
        const duration ahead = target - trueWall;
        clock_.advance(ahead > minutes(1) ? ahead : minutes(1));
    }

    void beginSession() {
        if (!w_->tracking().ledger().Tasks.empty() && chance(0.6)) {
            os_->at(os_->control(ids::taskList)).selection =
                std::uniform_int_distribution<std::intptr_t>(0, static_cast<std::intptr_t>(w_->tracking().ledger().Tasks.size()) - 1)(rng_);
            click(ids::startTask);
        } else {
            click(ids::startGeneral);
        }
        sessionFirst_ = w_->tracking().ledger().History.size();
    }

    void click(int id) {
        w_->windowProc(w_->windows().hwnd(), wmCommand, static_cast<wparam>(id), 0);
        afterEvent();
    }

    void front(std::size_t app) {
        const std::uint32_t pid = 1000 + static_cast<std::uint32_t>(app);
        os_->foreground = windowHandle{0x9000 + pid};
        os_->windowPids[os_->foreground] = pid;
        os_->images[pid] = processImage{processImage::outcome::ok, apps[app]};
    }

    // ---- One tick and what may happen before it ------------------------------------------------

    void step() {
        const bool locked = monoNow() < lockedUntil_;
        if (!locked && lockedUntil_ != 0) {
            lockedUntil_ = 0;
            w_->windowProc(w_->windows().hwnd(), win::wmWtsSessionChange, win::wtsSessionUnlock, 0);
            lastInputMono_ = monoNow();
            afterEvent();
        }
        const bool idle = monoNow() < idleUntil_;
        if (!locked && !idle) {
            maybeInject();
        }
        os_->lastInputReadable = monoNow() >= probeFailsUntil_;
        files_.failing = monoNow() < savesFailUntil_ ? failingStep_ : memoryFiles::failure::none;

        duration dt = seconds(1) + between(-milliseconds(150), milliseconds(150));
        const bool spanIsIdle = w_->tracking().ledger().Current && w_->tracking().ledger().Current->Kind == kind::idle;
        if (locked || (idle && spanIsIdle) || !w_->tracking().ledger().Current) {
            dt = seconds(20);  // nothing that a tick does changes meanwhile
        } else if (chance(1.0 / 4000)) {
            ++counts_[stall];
            dt = between(seconds(6), seconds(90));
        }
        tickAfter(dt, !idle && !locked);
    }

    void tickAfter(duration dt, bool input) {
        clock_.advance(dt);
        // The offset also changes in a suspend, or when the wall clock is set across the change.
        if (clock_.current.offset != lastOffset_ && w_->tracking().ledger().Current) {
            ++changesCrossed_;
        }
        lastOffset_ = clock_.current.offset;
        if (input) {
            lastInputMono_ = monoNow() - between(milliseconds(0), milliseconds(1500)).count();
        }
        os_->tick = static_cast<std::uint64_t>(monoNow() / 1'000'000);
        os_->lastInput = static_cast<std::uint32_t>(lastInputMono_ / 1'000'000);
        const bool saveFailedBefore = !w_->tracking().saves().saveErr().ok();
        w_->windowProc(w_->windows().hwnd(), wmTimer, 1, 0);
        if (!w_->tracking().saves().saveErr().ok() && !saveFailedBefore) {
            ++counts_[failedSave];
        }
        ++ticks_;
        afterEvent();
        if (ticks_ >= nextReload_) {
            compareWithTheFile();
        }
    }

    void maybeInject() {
        if (chance(1.0 / 400)) {
            ++counts_[appChange];
            front(std::uniform_int_distribution<std::size_t>(0, std::size(apps) - 1)(rng_));
        }
        if (chance(1.0 / 6000)) {
            ++counts_[noWindow];
            os_->foreground = windowHandle{};
        }
        if (chance(1.0 / 1500)) {
            ++counts_[idleStretch];
            idleUntil_ = monoNow() + between(minutes(1), minutes(40)).count();
        }
        if (chance(1.0 / 3000)) {
            ++counts_[lock];
            w_->windowProc(w_->windows().hwnd(), win::wmWtsSessionChange, win::wtsSessionLock, 0);
            lockedUntil_ = monoNow() + between(minutes(1), minutes(60)).count();
            afterEvent();
        }
        if (chance(1.0 / 6000)) {
            ++counts_[suspend];
            w_->windowProc(w_->windows().hwnd(), win::wmPowerBroadcast, win::pbtApmSuspend, 0);
            clock_.advance(between(minutes(2), hours(2)));
            w_->windowProc(w_->windows().hwnd(), win::wmPowerBroadcast, win::pbtApmResumeAutomatic, 0);
            lastInputMono_ = monoNow();
            afterEvent();
        }
        if (chance(1.0 / 2000) && !changeNight_) {
            // Set by hand, or put right again by time synchronisation.
            ++counts_[clockSet];
            duration shift = between(milliseconds(1200), hours(3));
            if (wallOffset_ != duration(0) && chance(0.5)) {
                shift = -wallOffset_;
            } else if (chance(0.5)) {
                shift = -shift;
            }
            setWallClock(shift);
        }
        if (chance(1.0 / 700)) {
            ++counts_[clockJitter];
            setWallClock(between(-milliseconds(400), milliseconds(400)));
        }
        if (chance(1.0 / 4000)) {
            ++counts_[probeFailure];
            probeFailsUntil_ = monoNow() + between(seconds(3), minutes(2)).count();
        }
        if (chance(1.0 / 1500)) {
            ++counts_[failingSaves];
            savesFailUntil_ = monoNow() + between(seconds(10), minutes(10)).count();
            failingStep_ = std::array{memoryFiles::failure::create, memoryFiles::failure::write,
                                      memoryFiles::failure::replace}[std::uniform_int_distribution<int>(0, 2)(rng_)];
        }
        if (chance(1.0 / 2500)) {
            ++counts_[pause];
            click(ids::pause);
        }
        if (chance(1.0 / 5000) && !changeNight_) {
            ++counts_[stopAndStart];
            click(ids::stop);
            const std::int64_t restartAt = monoNow() + between(minutes(1), minutes(20)).count();
            while (monoNow() < restartAt) {
                tickAfter(seconds(20), false);
            }
            beginSession();
        }
        if (chance(1.0 / 8000)) {
            ++counts_[endSession];
            w_->windowProc(w_->windows().hwnd(), win::wmQueryEndSession, 0, 0);
            afterEvent();
        }
        if (chance(1.0 / 6000)) {
            ++counts_[taskAdded];
            os_->type(os_->control(ids::taskName), u"Task " + std::u16string(1, static_cast<char16_t>(u'A' + taskNames_++ % 26)));
            click(ids::addTask);
        }
        if (chance(1.0 / 20000) && !w_->tracking().ledger().Tasks.empty()) {
            ++counts_[taskDeleted];
            os_->at(os_->control(ids::taskList)).selection = 0;
            os_->boxAnswers.push_back(6);  // IDYES
            click(ids::deleteTask);
            os_->boxAnswers.clear();
        }
    }

    void setWallClock(duration shift) {
        clock_.current = timeline::wallShifted(clock_.current, shift);
        wallOffset_ += shift;
        pendingShift_ += shift;
        if (shift < duration(0)) {
            lastSetBack_ = monoNow();
        }
    }

    // ---- Checks ------------------------------------------------------------------------------

    // The small steps of the wall clock that samples follow rather than split at, added up by
    // the moment (monotonic) of the event that sampled them.
    duration followedBy(std::int64_t mono) const {
        duration sum{0};
        for (const auto& [when, step] : followed_) {
            if (when <= mono) {
                sum += step;
            }
        }
        return sum;
    }

    // The records of the fake desktop are cleared after each event so that they do not grow.
    void afterEvent() {
        if (pendingShift_ != duration(0)) {
            const duration size = pendingShift_ < duration(0) ? -pendingShift_ : pendingShift_;
            if (size <= seconds(1)) {
                followed_.emplace_back(monoNow(), size);
            }
            pendingShift_ = duration(0);
        }
        os_->log.clear();
        os_->boxes.clear();
        checkInvariants();
    }

    void checkInvariants() {
        const ledger& l = w_->tracking().ledger();
        ASSERT_GE(l.History.size(), checked_) << where() << ": closed spans disappeared";
        for (std::size_t i = checked_; i < l.History.size(); ++i) {
            const entry& e = l.History[i];
            expectWellFormed(e, static_cast<std::int64_t>(i));
            ASSERT_LT(e.Start, e.End) << where() << ", span " << i;
            if (i > 0) {
                const entry& before = l.History[i - 1];
                ASSERT_FALSE(e.Start < before.End) << where() << ", span " << i << " overlaps the one before";
                // On the wall clock too, unless the clock was set back between the two.
                const bool setBackBetween = before.End.hasMono && before.End.mono <= lastSetBack_;
                ASSERT_TRUE(!(wallOnly(e.Start) < wallOnly(before.End)) || setBackBetween)
                    << where() << ", span " << i << " starts before the one before ends";
            }
            ++spans_;
        }
        checked_ = l.History.size();
        ASSERT_EQ(l.Current.has_value(), !l.SessionStart.isZero()) << where();
        if (l.Current) {
            expectWellFormed(*l.Current, -1);
            ASSERT_LE(l.Current->Start, l.Current->End) << where();
            if (!l.History.empty()) {
                ASSERT_FALSE(l.Current->Start < l.History.back().End) << where() << ": the open span overlaps";
            }
        }
    }

    // `index` -1 is the open span.
    void expectWellFormed(const entry& e, std::int64_t index) {
        const auto label = [&] { return where() + (index < 0 ? ", open span" : ", span " + std::to_string(index)); };
        const bool known = e.Kind == kind::active || e.Kind == kind::idle || e.Kind == kind::away || e.Kind == kind::paused;
        ASSERT_TRUE(known) << label() << ": Kind " << e.Kind;
        ASSERT_EQ(e.App.empty(), e.Kind != kind::active) << label();
        ASSERT_LE(wallOnly(e.Start), wallOnly(e.End)) << label() << ": ends before it starts on the wall clock";
        if (e.Start.hasMono && e.End.hasMono) {
            // The written time follows the wall clock through its small steps, never over a change.
            const duration off = (wallOnly(e.End) - wallOnly(e.Start)) - (e.End - e.Start);
            const duration allowed = followedBy(e.End.mono) - followedBy(e.Start.mono);
            ASSERT_LE(off < duration(0) ? -off : off, allowed)
                << label() << ": its wall-clock length is not the time that passed on the wall clock";
        }
    }

    // Reads the file back, as the next start would, and compares it with the running tracker:
    // the same closed spans, and the same figures for today, this week and the session. Only
    // when the file is up to date; otherwise at the next tick that finds it so.
    void compareWithTheFile() {
        if (w_->tracking().saves().dirty() || !w_->tracking().saves().saveErr().ok()) {
            nextReload_ = ticks_ + 1;
            return;
        }
        nextReload_ = ticks_ + reloadEvery;
        ++reloads_;
        auto loaded = load(historyFile, files_);
        ASSERT_TRUE(loaded) << where() << ": " << loaded.err().text;
        const ledger& file = loaded.value();
        const ledger& run = w_->tracking().ledger();
        const bool openHasLength = run.Current && run.Current->Start < run.Current->End;
        ASSERT_EQ(file.History.size(), run.History.size() + (openHasLength ? 1 : 0)) << where();
        for (std::size_t i = compared_; i < run.History.size(); ++i) {
            const entry& a = run.History[i];
            const entry& b = file.History[i];
            ASSERT_TRUE(wallOnly(a.Start) == b.Start && wallOnly(a.End) == b.End && a.Kind == b.Kind && a.App == b.App &&
                        a.TaskID == b.TaskID && a.TaskName == b.TaskName)
                << where() << ", span " << i << " reads back as " << formatRfc3339(b.Start) << ".." << formatRfc3339(b.End);
        }
        compared_ = run.History.size();

        const instant now = clock_.now();
        for (const period kindOfPeriod : {period::day, period::week}) {
            const periodBounds p = bounds(kindOfPeriod, wallOnly(now), 0);
            const activeIdle running = totals(run.entries(), p.start, p.end, -1);
            const activeIdle read = totals(file.entries(), p.start, p.end, -1);
            ASSERT_EQ(running.active, read.active) << where() << ", period " << static_cast<int>(kindOfPeriod);
            ASSERT_EQ(running.idle, read.idle) << where() << ", period " << static_cast<int>(kindOfPeriod);
        }
        duration session{0};
        if (run.Current) {
            for (std::size_t i = sessionFirst_; i < file.History.size(); ++i) {
                if (file.History[i].Kind == kind::active) {
                    session += file.History[i].End - file.History[i].Start;
                }
            }
            ASSERT_EQ(totals(run.entries(), run.SessionStart, now, run.Current->TaskID).active, session) << where();
        }
        const periodBounds today = bounds(period::day, wallOnly(now), 0);
        const std::string figures = "Worked today  " + elapsed(totals(file.entries(), today.start, today.end, -1).active) +
                                    "       Session  " + elapsed(session);
        ASSERT_EQ(os_->textOf(os_->control(ids::status)).substr(0, figures.size()), figures) << where();
    }

    // Steady work on one application with every fault switched off: whatever the tracker does
    // each second (sample, save, status line) must leave the heap as it found it.
    void quietStretch() {
        probeFailsUntil_ = savesFailUntil_ = idleUntil_ = 0;
        if (lockedUntil_ != 0) {
            lockedUntil_ = 0;
            w_->windowProc(w_->windows().hwnd(), win::wmWtsSessionChange, win::wtsSessionUnlock, 0);
        }
        front(0);
        files_.failing = memoryFiles::failure::none;
        os_->lastInputReadable = true;
        for (int i = 0; i < 20; ++i) {
            tickAfter(seconds(1), true);
        }
        const std::size_t spansBefore = w_->tracking().ledger().History.size();
        const auto before = liveHeapBytes();
        for (int i = 0; i < quietTicks; ++i) {
            tickAfter(seconds(1), true);
        }
        const auto after = liveHeapBytes();
        if (!before || !after || w_->tracking().ledger().History.size() != spansBefore) {
            return;
        }
        ++quietChecks_;
        (quietChecks_ == 1 ? firstDayHeap_ : lastDayHeap_) = static_cast<std::int64_t>(*after);
        const std::int64_t growth = static_cast<std::int64_t>(*after) - static_cast<std::int64_t>(*before);
        largestQuietGrowth_ = std::max(largestQuietGrowth_, growth);
        // A few kilobytes of slack for containers that happen to grow their capacity; a leak of a
        // dozen bytes a tick would pass it.
        ASSERT_LE(growth, 8 * 1024) << where() << ": the heap grew over " << quietTicks << " quiet ticks";
    }

    std::uint64_t seed_;
    std::mt19937_64 rng_;
    std::optional<fakeDesktop> os_;
    fakeClock clock_;
    memoryFiles files_;
    std::optional<tracker> w_;

    duration wallOffset_{0};  // the wall clock minus the true time
    duration pendingShift_{0};  // wall clock set since the last event
    std::vector<std::pair<std::int64_t, duration>> followed_;
    std::int64_t lastSetBack_ = -1;
    std::int64_t lastInputMono_ = 0;
    std::int64_t idleUntil_ = 0;
    std::int64_t lockedUntil_ = 0;
    std::int64_t probeFailsUntil_ = 0;
    std::int64_t savesFailUntil_ = 0;
    memoryFiles::failure failingStep_ = memoryFiles::failure::none;
    std::size_t sessionFirst_ = 0;
    std::size_t checked_ = 0;
    std::size_t compared_ = 0;
    int taskNames_ = 0;

    std::int64_t days_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t nextReload_ = reloadEvery;
    std::int64_t reloads_ = 0;
    std::int64_t spans_ = 0;
    std::int64_t quietChecks_ = 0;
    std::int64_t largestQuietGrowth_ = 0;
    std::int64_t firstDayHeap_ = 0;
    std::int64_t lastDayHeap_ = 0;
    std::int64_t changesCrossed_ = 0;
    std::int32_t lastOffset_ = 0;
    bool changeNight_ = false;  // the session must stay open over the change
    std::array<std::int64_t, faultKinds> counts_{};
};

TEST(FaultCampaign, AMonthOfFaultsKeepsTheLedgerWhole) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    const auto days = static_cast<int>(environmentNumber("LUMBREL_CAMPAIGN_DAYS", 30));
    const auto seed = static_cast<std::uint64_t>(environmentNumber("LUMBREL_CAMPAIGN_SEED", 20251215));
    campaign c(seed);
    c.run(days);
    c.report();
    if (days >= 16) {
        // Each leg holds its zone's change night, and a session runs over it.
        EXPECT_GE(c.changesCrossed(), 2);
    }
}

}  // namespace
}  // namespace lumbrel::testing
