// A month of simulated use on the fake desktop and clock, with faults: random input and idleness,
// application changes (Store apps among them), suspend and resume (told on a Modern Standby
// laptop only to the window that asked), lock and unlock (told only once the session notices,
// refused at logon, are given), stalls of the tracker and saves that block it on a slow disk,
// wall-clock changes, a wall clock that drifts and is slewed, a failing idle probe, failing and
// succeeding saves, pauses, stops and restarts, changes of the machine's zone and of its
// daylight-saving setting, across the daylight-saving changes of two zones (one that skips
// midnight). After every event the ledger's invariants hold: no span overlaps another, the spans
// of a session follow each other without a gap, a span's written length is the time that passed
// up to the clock's own steps and drift, and the kinds are right (Away after a lock or suspend
// told, never after the tracker's own stall; the application in front by its own name). Every so
// often the history file is read back and must give the same figures as the running tracker; and
// a stretch of quiet ticks at the end of each day must leave the heap as it found it.
//
// Seeded and reproducible. LUMBREL_CAMPAIGN_DAYS (default 30) and LUMBREL_CAMPAIGN_SEED change
// the length and the run; a failure names the seed, the day and the tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ledger/periods.h"
#include "ledger/history/store.h"
#include "ledger/time/zone.h"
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

duration magnitude(duration d) {
    return d < duration(0) ? -d : d;
}

// The machine's clock as the tracker reads it: the moment given in the zone the machine is in
// when it is read, so a change of zone shows from the first reading after it.
class machineClock final : public clockSource {
public:
    instant current;
    instant now() override { return toLocal(current); }
    void advance(duration d) { current = current + d; }
};

// The machine's zone, as Windows changes it under a running program: TZ changes and nothing
// reads it again until the tracker does.
void machineZone(const char* zone) {
#ifndef _WIN32
    ::setenv("TZ", zone, 1);
#else
    static_cast<void>(zone);
#endif
}

// What the campaign itself reckons in local time follows the zone at once.
void readMachineZone() {
#ifndef _WIN32
    ::tzset();
#endif
}

// Each leg runs in one zone, from its first morning, with one late session over the night of
// the zone's daylight-saving change. Between the legs the tracker is restarted on the same file.
struct leg {
    const char* zone;
    const char* standardOnly;  // the zone with "Adjust for daylight saving time automatically" off
    const char* firstMorning;
    const char* changeNight;  // a session starts here and runs over the change
    bool modernStandby;       // suspend and resume are told only to windows that asked
};
const leg legs[] = {
    // The clocks skip from Saturday 23:59:59 to Sunday 01:00. A laptop with Modern Standby.
    {"America/Santiago", "<-04>4", "2025-08-31T08:00:00-04:00", "2025-09-06T22:30:00-04:00", true},
    // The clocks go back from 03:00 to 02:00. A machine that sleeps in S3 and tells every window.
    {"Europe/Berlin", "CET-1", "2025-10-19T08:00:00+02:00", "2025-10-26T01:00:00+02:00", false},
};

// Where the laptop travels: whole hours, half and three-quarter hours, a zone whose
// daylight-saving change is half an hour.
const char* const travels[] = {"America/New_York", "Asia/Kolkata", "Asia/Kathmandu", "Australia/Lord_Howe", "UTC"};

enum fault : std::size_t {
    appChange, storeApp, noWindow, idleStretch, lock, lockUnnoticed, suspend, standbySuspend, stall, slowDisk,
    stalledSave, lockRetryWait, clockSet, clockJitter, driftRate, slew, zoneChange, daylightSetting, probeFailure,
    failingSaves, failedSave, pause, stopAndStart, endSession, taskAdded, taskDeleted, restart, noticesRefused,
    faultKinds
};
constexpr std::array<const char*, faultKinds> faultNames = {
    "application changes",
    "of them to a Store app (ApplicationFrameHost)",
    "no foreground window",
    "idle stretches",
    "locks told",
    "locks before the session notices were given (unnoticed)",
    "suspends",
    "of them on Modern Standby, told through the registered notice",
    "stalls (no ticks for 6 to 90 s)",
    "stretches of a slow disk (each replacement 5 to 40 s)",
    "saves that blocked the tracker for over 5 s",
    "waits before a retry of a held file",
    "wall clock set (over 1 s)",
    "wall clock jitter (under 1 s)",
    "drift rates taken (within 100 ppm)",
    "slews by time synchronisation (500 ppm, up to 2 s)",
    "changes of the machine's zone",
    "changes of the daylight-saving setting",
    "idle probe failures",
    "stretches of failing saves",
    "failed saves",
    "pauses and resumes",
    "stops and restarts of a session",
    "end-of-session checkpoints",
    "tasks added",
    "task deletions",
    "tracker restarts",
    "starts whose session notices were refused at first"};

struct application {
    const char16_t* image;
    const char* name;  // as the spans name it
    bool store;        // a Store app: in front is its ApplicationFrameHost frame
};
const application apps[] = {
    {u"C:\\Windows\\System32\\notepad.exe", "notepad", false},
    {u"C:\\Program Files\\Editor\\code.exe", "code", false},
    {u"C:\\Program Files\\Mail\\outlook.exe", "outlook", false},
    {u"D:\\Tools\\build.x64.exe", "build.x64", false},
    {u"C:\\Program Files\\Browser\\browser.exe", "browser", false},
    {u"C:\\Program Files\\WindowsApps\\Microsoft.WindowsCalculator\\CalculatorApp.exe", "CalculatorApp", true},
};
constexpr std::size_t noApp = std::size(apps);

class campaign {
public:
    explicit campaign(std::uint64_t seed) : seed_(seed), rng_(seed) {
        // Room enough that a quiet stretch never grows them.
        drift_.reserve(std::size_t{1} << 14);
        followed_.reserve(std::size_t{1} << 14);
        readings_.reserve(std::size_t{1} << 16);
        // A slow disk holds the window thread in the replacement; a held file in the waits
        // before each retry. Either way the clock moves on while the tracker is busy.
        files_.duringReplace = [this] {
            if (monoNow() < slowUntil_) {
                ++counts_[stalledSave];
                clock_.advance(between(milliseconds(5001), seconds(40)));
                stalled_ = true;
            }
        };
        files_.whilePausing = [this](milliseconds wait) {
            ++counts_[lockRetryWait];
            clock_.advance(wait);
            stalled_ = true;
        };
    }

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
        std::cout << "  events injected in all: " << injected << "\n";
        std::cout << "  daylight-saving changes crossed while tracking: " << changesCrossed_ << "\n";
        std::cout << "  spans checked: " << spans_ << " covering " << secondsChecked_.count() / 1'000'000'000
                  << " s; joins within a session checked: " << joins_ << ", largest gap or overlap "
                  << largestJoinError_.count() << " ns\n";
        std::cout << "  spans split at a change of the wall clock: " << splits_
                  << "; split by drift, slew or jitter: 0\n";
        std::cout << "  largest difference between a span's written length and the time that passed: "
                  << largestFollowed_.count() / 1'000'000 << " ms (the clock's own steps and drift, "
                  << "followed), beyond them: " << largestUnexplained_.count() << " ns\n";
        std::cout << "  ticks after a blocking save checked for away time: " << stallChecks_
                  << "; ticks checked Away while a lock or suspend was told: " << awayChecks_
                  << "; samples checked for the application's name: " << appChecks_
                  << ", for the zone's offset: " << offsetChecks_ << "\n";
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
    // A step of the wall clock this close to the limit may be taken for a change or followed,
    // as the drift of the tick that sees it tips it: either is right.
    static constexpr duration nearTheLimit = milliseconds(5);

    std::int64_t monoNow() const { return clock_.current.mono; }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    duration between(duration low, duration high) {
        return duration(std::uniform_int_distribution<std::int64_t>(low.count(), high.count())(rng_));
    }
    std::string where() const {
        return "seed " + std::to_string(seed_) + ", day " + std::to_string(days_) + ", tick " + std::to_string(ticks_) +
               ", " + formatRfc3339(clock_.current);
    }
    lresult send(std::uint32_t message, wparam w) {
        readClock();
        return w_->windowProc(w_->windows().hwnd(), message, w, 0);
    }
    // An event about to read the clock: the wall clock is where the drift has taken it.
    void readClock() {
        applyDrift();
        eventMono_ = monoNow();
        readWall_ = wallOnly(clock_.current);
        readings_.push_back(eventMono_);
    }

    // ---- The tracker's life -----------------------------------------------------------------

    void startTracker(const leg& l) {
        leg_ = &l;
        os_.emplace();
        os_->modernStandby = l.modernStandby;
        // Started at logon, before the Remote Desktop Services are ready: the session notices
        // are refused until they are.
        ++counts_[noticesRefused];
        os_->sessionAnswer = sessionNotifications::refused;
        noticesFrom_ = ticks_ + std::uniform_int_distribution<std::int64_t>(1, 6000)(rng_);
        w_.emplace(*os_, clock_, files_);
        buildWindow(*w_, *os_, true);
        w_->notices().ask(w_->windows().hwnd());
        ASSERT_TRUE(w_->notices().suspendResumeRegistered()) << where();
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
        lastOffset_ = clock_.now().offset;
        front(0);
    }

    void quitTracker() {
        send(wmCommand, ids::quit);
        w_->notices().release();
        w_.reset();
        os_.reset();
    }

    void day(const leg& l, int index) {
        // Each day begins at home, with the daylight-saving setting on.
        if (awayFromHome_) {
            machineZone(l.zone);
            awayFromHome_ = false;
            zoneChanged_ = true;
        }
        readMachineZone();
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
        // The clock's rate against the true time, as this day's temperature and load make it.
        ++counts_[driftRate];
        baseRate_ = std::uniform_int_distribution<std::int64_t>(-100, 100)(rng_);
        setDriftRate(baseRate_);
        powerNotice(win::pbtApmResumeAutomatic);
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
            send(win::wmQueryEndSession, 0);
        }
        powerNotice(win::pbtApmSuspend);
    }

    // The machine sleeps meanwhile: both clocks move on, no tick arrives.
    void moveTrueTimeTo(const instant& target) {
        const instant trueWall = wallOnly(clock_.current) - wallOffset_;
        const duration ahead = target - trueWall;
        sleep(ahead > minutes(1) ? ahead : minutes(1));
    }

    // No reading of the clock is taken while the machine sleeps, and time synchronisation ends
    // any slew it was making: the drift stands still.
    void sleep(duration d) {
        slewRate_ = 0;
        setDriftRate(0);
        clock_.advance(d);
        setDriftRate(baseRate_);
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
        send(wmCommand, static_cast<wparam>(id));
        afterEvent();
    }

    // Suspend or resume, as the machine tells it: with Modern Standby only to the window that
    // registered for it.
    void powerNotice(wparam event) {
        readClock();
        os_->powerNotice(event);
        afterEvent();
        if (event == win::pbtApmSuspend) {
            expectAwayOrPaused("after a suspend was told");
        }
    }

    // Lock and unlock reach the window only once its session notices were given. True when told.
    bool sessionNotice(wparam event) {
        if (!w_->notices().sessionRegistered()) {
            return false;
        }
        send(win::wmWtsSessionChange, event);
        afterEvent();
        return true;
    }

    void front(std::size_t app) {
        frontApp_ = app;
        const std::uint32_t pid = 1000 + static_cast<std::uint32_t>(app);
        const windowHandle window{0x9000 + pid};
        os_->foreground = window;
        os_->images[pid] = processImage{processImage::outcome::ok, apps[app].image};
        if (!apps[app].store) {
            os_->windowPids[window] = pid;
            return;
        }
        // In front is the frame of ApplicationFrameHost; the app's own window is inside it.
        constexpr std::uint32_t host = 900;
        const windowHandle titleBar{0x8001};
        const windowHandle core{0x8002};
        os_->windowPids[window] = host;
        os_->windowPids[titleBar] = host;
        os_->windowPids[core] = pid;
        os_->images[host] = processImage{processImage::outcome::ok, u"C:\\Windows\\System32\\ApplicationFrameHost.exe"};
        os_->foreignChildren[window] = {titleBar, core};
    }

    // ---- One tick and what may happen before it ------------------------------------------------

    void step() {
        if (os_->sessionAnswer == sessionNotifications::refused && ticks_ >= noticesFrom_) {
            os_->sessionAnswer = sessionNotifications::registered;  // the services are ready
        }
        const bool locked = monoNow() < lockedUntil_;
        if (!locked && lockedUntil_ != 0) {
            lockedUntil_ = 0;
            sessionNotice(win::wtsSessionUnlock);
            lastInputMono_ = monoNow();
        }
        const bool idle = monoNow() < idleUntil_;
        if (!locked && !idle) {
            maybeInject();
        }
        os_->lastInputReadable = monoNow() >= probeFailsUntil_;
        files_.failing = monoNow() < savesFailUntil_ ? failingStep_ : memoryFiles::failure::none;

        duration dt = seconds(1) + between(-milliseconds(150), milliseconds(150));
        const ledger& l = w_->tracking().ledger();
        const bool spanIsIdle = l.Current && l.Current->Kind == kind::idle;
        // A lock that went unnoticed leaves the tracker ticking every second until the span
        // is idle, as it does on the machine.
        if ((locked && lockNoticed_) || ((idle || locked) && spanIsIdle) || !l.Current) {
            dt = seconds(20);  // nothing that a tick does changes meanwhile
        } else if (chance(1.0 / 4000)) {
            ++counts_[stall];
            dt = between(seconds(6), seconds(90));
        }
        tickAfter(dt, !idle && !locked);
        if (locked && lockNoticed_) {
            expectAwayOrPaused("while the session is locked");
        }
    }

    void tickAfter(duration dt, bool input) {
        clock_.advance(dt);
        if (input) {
            lastInputMono_ = monoNow() - between(milliseconds(0), milliseconds(1500)).count();
        }
        os_->tick = static_cast<std::uint64_t>(monoNow() / 1'000'000);
        os_->lastInput = static_cast<std::uint32_t>(lastInputMono_ / 1'000'000);
        const bool saveFailedBefore = !w_->tracking().saves().saveErr().ok();
        const bool busyBefore = std::exchange(stalled_, false);
        const ledger& l = w_->tracking().ledger();
        const std::size_t closedBefore = l.History.size();
        const bool activeBefore = l.Current && l.Current->Kind == kind::active;
        const std::int64_t readAt = monoNow();
        send(wmTimer, 1);
        if (!w_->tracking().saves().saveErr().ok() && !saveFailedBefore) {
            ++counts_[failedSave];
        }
        ++ticks_;
        // The offset also changes in a suspend, or when the wall clock is set across the change;
        // a change of the machine's zone is not a daylight-saving change.
        const std::int32_t offset = clock_.now().offset;
        if (offset != lastOffset_ && l.Current && !zoneChanged_) {
            ++changesCrossed_;
        }
        lastOffset_ = offset;
        zoneChanged_ = false;
        afterEvent();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        if (os_->sessionAnswer == sessionNotifications::registered) {
            ASSERT_TRUE(w_->notices().sessionRegistered()) << where() << ": session notices given but not asked for again";
        }
        // The tracker's own work is never the user away: after a save that blocked it, a tick
        // that came in time finds no gap.
        if (busyBefore && activeBefore && dt < gapLimit && os_->lastInputReadable) {
            ++stallChecks_;
            for (std::size_t i = closedBefore; i < l.History.size(); ++i) {
                ASSERT_NE(l.History[i].Kind, kind::away) << where() << ", span " << i << ": Away after the tracker's own stall";
            }
            ASSERT_TRUE(!l.Current || l.Current->Kind != kind::away) << where() << ": Away after the tracker's own stall";
        }
        const bool sampled = l.Current && l.Current->End.mono == readAt;
        // A sample names the application in front, a Store app by its own name.
        if (sampled && l.Current->Kind == kind::active && frontApp_ != noApp) {
            ++appChecks_;
            ASSERT_EQ(l.Current->App, apps[frontApp_].name) << where();
        }
        // A sample is written in the zone the machine is in now, whatever it was at the last one
        // (unless the wall clock stepped back a little and the written time stands still).
        if (sampled && wallOnly(l.Current->End) == readWall_) {
            readMachineZone();
            ++offsetChecks_;
            ASSERT_EQ(l.Current->End.offset, localOffsetAt(l.Current->End.unixSeconds)) << where() << ": written in another zone";
        }
        if (ticks_ >= nextReload_) {
            compareWithTheFile();
        }
    }

    void maybeInject() {
        if (chance(1.0 / 400)) {
            ++counts_[appChange];
            const std::size_t app = std::uniform_int_distribution<std::size_t>(0, std::size(apps) - 1)(rng_);
            counts_[storeApp] += apps[app].store ? 1 : 0;
            front(app);
        }
        if (chance(1.0 / 6000)) {
            ++counts_[noWindow];
            os_->foreground = windowHandle{};
            frontApp_ = noApp;
        }
        if (chance(1.0 / 1500)) {
            ++counts_[idleStretch];
            idleUntil_ = monoNow() + between(minutes(1), minutes(40)).count();
        }
        if (chance(1.0 / 3000)) {
            lockNoticed_ = sessionNotice(win::wtsSessionLock);
            ++counts_[lockNoticed_ ? lock : lockUnnoticed];
            if (lockNoticed_) {
                expectAwayOrPaused("after a lock was told");
            }
            lockedUntil_ = monoNow() + between(minutes(1), minutes(60)).count();
        }
        if (chance(1.0 / 6000)) {
            ++counts_[suspend];
            powerNotice(win::pbtApmSuspend);
            if (os_->modernStandby) {
                // The system goes on running for a while with the screen off, no one at it.
                ++counts_[standbySuspend];
                const auto awake = std::uniform_int_distribution<int>(0, 300)(rng_);
                for (int i = 0; i < awake && !::testing::Test::HasFatalFailure(); ++i) {
                    tickAfter(seconds(1), false);
                    expectAwayOrPaused("in Modern Standby");
                }
            }
            sleep(between(minutes(2), hours(2)));
            powerNotice(win::pbtApmResumeAutomatic);
            lastInputMono_ = monoNow();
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
        if (chance(1.0 / 3000) && slewRate_ == 0) {
            // Time synchronisation slews the clock by up to two seconds rather than step it.
            ++counts_[slew];
            const duration by = between(milliseconds(200), seconds(2));
            slewRate_ = chance(0.5) ? 500 : -500;
            slewEnds_ = monoNow() + by.count() * 1'000'000 / 500;
            setDriftRate(baseRate_ + slewRate_);
        }
        if (chance(1.0 / 3000) && !changeNight_) {
            changeZone();
        }
        if (chance(1.0 / 4000)) {
            ++counts_[probeFailure];
            probeFailsUntil_ = monoNow() + between(seconds(3), minutes(2)).count();
        }
        if (chance(1.0 / 1500)) {
            ++counts_[slowDisk];
            slowUntil_ = monoNow() + between(minutes(1), minutes(20)).count();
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
            send(win::wmQueryEndSession, 0);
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

    // The laptop travels, comes home, or has "Adjust for daylight saving time automatically"
    // switched off or on again.
    void changeZone() {
        zoneChanged_ = true;
        if (awayFromHome_ && chance(0.5)) {
            ++counts_[standardOnly_ ? daylightSetting : zoneChange];
            machineZone(leg_->zone);
            awayFromHome_ = false;
            return;
        }
        awayFromHome_ = true;
        standardOnly_ = chance(0.4);
        if (standardOnly_) {
            ++counts_[daylightSetting];
            machineZone(leg_->standardOnly);
        } else {
            ++counts_[zoneChange];
            machineZone(travels[std::uniform_int_distribution<std::size_t>(0, std::size(travels) - 1)(rng_)]);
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

    // ---- The wall clock's drift --------------------------------------------------------------

    // From `mono` on the wall clock gains `ppm` parts per million on the monotonic clock (loses,
    // when negative). `wall` is what it had gained by then, `followed` the sum of every gain and
    // loss: the most a span's written length may differ by from the time that passed.
    struct driftPiece {
        std::int64_t mono = 0;
        duration wall{0};
        duration followed{0};
        std::int64_t ppm = 0;
    };

    // The piece in force at `mono`, and how far the clock moved in it since the piece began.
    std::pair<const driftPiece*, duration> driftAt(std::int64_t mono) const {
        const auto after = std::upper_bound(drift_.begin(), drift_.end(), mono,
                                            [](std::int64_t m, const driftPiece& p) { return m < p.mono; });
        if (after == drift_.begin()) {
            return {nullptr, duration(0)};
        }
        const driftPiece& p = *std::prev(after);
        return {&p, nanoseconds((mono - p.mono) * p.ppm / 1'000'000)};
    }
    duration driftWall(std::int64_t mono) const {
        const auto [p, moved] = driftAt(mono);
        return p == nullptr ? duration(0) : p->wall + moved;
    }
    duration driftFollowed(std::int64_t mono) const {
        const auto [p, moved] = driftAt(mono);
        return p == nullptr ? duration(0) : p->followed + magnitude(moved);
    }

    void setDriftRate(std::int64_t ppm) { driftPieceAt(monoNow(), ppm); }
    void driftPieceAt(std::int64_t mono, std::int64_t ppm) {
        const driftPiece next{mono, driftWall(mono), driftFollowed(mono), ppm};
        if (!drift_.empty() && drift_.back().mono == mono) {
            drift_.back() = next;
        } else {
            drift_.push_back(next);
        }
    }

    void applyDrift() {
        if (slewRate_ != 0 && monoNow() >= slewEnds_) {
            slewRate_ = 0;
            driftPieceAt(slewEnds_, baseRate_);
        }
        const duration gained = driftWall(monoNow());
        const duration step = gained - driftApplied_;
        clock_.current = timeline::wallShifted(clock_.current, step);
        wallOffset_ += step;
        driftApplied_ = gained;
    }

    // ---- Checks ------------------------------------------------------------------------------

    // The small steps of the wall clock that samples follow rather than split at, added up to
    // the moment (monotonic) of the reading that first saw them.
    duration followedBy(std::int64_t mono) const {
        const auto after = std::upper_bound(followed_.begin(), followed_.end(), mono,
                                            [](std::int64_t m, const auto& f) { return m < f.first; });
        return after == followed_.begin() ? duration(0) : std::prev(after)->second;
    }

    // The records of the fake desktop are cleared after each event so that they do not grow.
    void afterEvent() {
        if (pendingShift_ != duration(0)) {
            const duration size = magnitude(pendingShift_);
            if (size <= seconds(1) + nearTheLimit) {
                followed_.emplace_back(eventMono_, followedBy(eventMono_) + size);
            }
            if (size > seconds(1) - nearTheLimit) {
                jumps_.push_back(eventMono_);
            }
            pendingShift_ = duration(0);
        }
        const ledger& l = w_->tracking().ledger();
        if (l.Current && (sessionStarts_.empty() || !sameReading(sessionStarts_.back(), l.SessionStart))) {
            sessionStarts_.push_back(l.SessionStart);
        }
        os_->log.clear();
        os_->boxes.clear();
        checkInvariants();
        forgetOldReadings();
    }

    // The next event checks only the open span and spans after it: readings before its start,
    // but the last one, are of no use any more.
    void forgetOldReadings() {
        if (readings_.size() < 4096) {
            return;
        }
        const ledger& l = w_->tracking().ledger();
        const std::int64_t oldest = l.Current && l.Current->Start.hasMono ? l.Current->Start.mono : monoNow();
        const auto kept = std::upper_bound(readings_.begin(), readings_.end(), oldest);
        if (kept != readings_.begin()) {
            readings_.erase(readings_.begin(), std::prev(kept));
        }
    }

    // The earliest reading of the clock that a span's written start may have come from: the last
    // one at or before it (a span that starts when the tracker was free again takes its time from
    // the sample before; one that goes idle, from the later tick that found the idleness).
    std::int64_t readingBefore(const instant& start) const {
        const auto after = std::upper_bound(readings_.begin(), readings_.end(), start.mono);
        return after == readings_.begin() ? start.mono : *std::prev(after);
    }

    static bool sameReading(const instant& a, const instant& b) {
        return a.unixSeconds == b.unixSeconds && a.nanos == b.nanos && a.hasMono == b.hasMono && a.mono == b.mono;
    }
    bool startsASession(const instant& t) const {
        return std::any_of(sessionStarts_.rbegin(), sessionStarts_.rend(), [&](const instant& s) { return sameReading(s, t); });
    }
    // A change of the clock seen by a reading from the end of `before` to the end of `after`:
    // the split of one span into the two.
    bool jumpBetween(const entry& before, const entry& after) const {
        return before.End.hasMono && after.End.hasMono &&
               std::any_of(jumps_.rbegin(), jumps_.rend(),
                           [&](std::int64_t j) { return j >= before.End.mono && j <= after.End.mono; });
    }

    void expectAwayOrPaused(const char* when) {
        const ledger& l = w_->tracking().ledger();
        if (l.Current) {
            ++awayChecks_;
            ASSERT_TRUE(l.Current->Kind == kind::away || l.Current->Kind == kind::paused)
                << where() << ": the open span is " << kindText(l.Current->Kind) << " " << when;
        }
    }

    void checkInvariants() {
        const ledger& l = w_->tracking().ledger();
        ASSERT_GE(l.History.size(), checked_) << where() << ": closed spans disappeared";
        for (std::size_t i = checked_; i < l.History.size(); ++i) {
            const entry& e = l.History[i];
            expectWellFormed(e, static_cast<std::int64_t>(i));
            ASSERT_LT(e.Start, e.End) << where() << ", span " << i;
            if (e.Start.hasMono && e.End.hasMono) {
                secondsChecked_ += e.End - e.Start;
            }
            if (i > 0) {
                const entry& before = l.History[i - 1];
                ASSERT_FALSE(e.Start < before.End) << where() << ", span " << i << " overlaps the one before";
                // On the wall clock too, unless the clock was set back between the two.
                const bool setBackBetween = before.End.hasMono && before.End.mono <= lastSetBack_;
                ASSERT_TRUE(!(wallOnly(e.Start) < wallOnly(before.End)) || setBackBetween)
                    << where() << ", span " << i << " starts before the one before ends";
                // Within a session no second is lost: each span begins where the last one ended.
                // Only a clock set back by less than the span before takes the repeated seconds
                // off its end, which never were; the next one begins there on the wall clock.
                if (!startsASession(e.Start) && setBackBetween && before.End < e.Start) {
                    ++joins_;
                    ASSERT_EQ(wallOnly(e.Start), wallOnly(before.End))
                        << where() << ", span " << i << " does not follow the one cut back before it";
                } else if (!startsASession(e.Start)) {
                    ++joins_;
                    largestJoinError_ = std::max(largestJoinError_, magnitude(e.Start - before.End));
                    ASSERT_EQ(e.Start, before.End) << where() << ", span " << i << " does not follow the one before";
                    // Only a change of the wall clock splits a span that goes on as it was.
                    if (e.Kind == kind::active && before.Kind == kind::active && e.App == before.App &&
                        e.TaskID == before.TaskID && e.TaskName == before.TaskName) {
                        ++splits_;
                        ASSERT_TRUE(jumpBetween(before, e))
                            << where() << ", span " << i << " split without a change of the clock";
                    }
                }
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
            // The written time follows the wall clock through its small steps and its drift, never
            // over a change.
            const duration off = magnitude((wallOnly(e.End) - wallOnly(e.Start)) - (e.End - e.Start));
            // Spans are checked by the event that closed them, so their end came from a reading
            // up to now.
            const std::int64_t from = readingBefore(e.Start);
            const std::int64_t until = monoNow();
            const duration allowed = followedBy(until) - followedBy(from) + driftFollowed(until) - driftFollowed(from);
            largestFollowed_ = std::max(largestFollowed_, off);
            largestUnexplained_ = std::max(largestUnexplained_, off - allowed);
            ASSERT_LE(off, allowed) << label() << ": its wall-clock length is not the time that passed on the wall clock";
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

    // Steady work on one application with every fault switched off but the clock's drift:
    // whatever the tracker does each second (sample, save, status line) must leave the heap as it
    // found it.
    void quietStretch() {
        probeFailsUntil_ = savesFailUntil_ = idleUntil_ = slowUntil_ = 0;
        if (lockedUntil_ != 0) {
            lockedUntil_ = 0;
            sessionNotice(win::wtsSessionUnlock);
        }
        if (slewRate_ != 0) {
            slewRate_ = 0;
            setDriftRate(baseRate_);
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
    machineClock clock_;
    memoryFiles files_;
    std::optional<tracker> w_;
    const leg* leg_ = nullptr;

    duration wallOffset_{0};  // the wall clock minus the true time
    duration pendingShift_{0};  // wall clock set since the last event
    std::int64_t eventMono_ = 0;  // when the last event read the clock
    instant readWall_;  // and what the wall clock said then
    // (moment, the sum of the small steps up to it), in the order of the moments
    std::vector<std::pair<std::int64_t, duration>> followed_;
    std::vector<std::int64_t> jumps_;  // when a reading first saw a step of over a second
    std::vector<std::int64_t> readings_;  // when events read the clock, from the open span's start on
    std::vector<driftPiece> drift_;
    duration driftApplied_{0};
    std::int64_t baseRate_ = 0;  // parts per million
    std::int64_t slewRate_ = 0;  // on top of it while a slew runs
    std::int64_t slewEnds_ = 0;
    std::int64_t lastSetBack_ = -1;
    std::int64_t lastInputMono_ = 0;
    std::int64_t idleUntil_ = 0;
    std::int64_t lockedUntil_ = 0;
    bool lockNoticed_ = false;
    std::int64_t probeFailsUntil_ = 0;
    std::int64_t savesFailUntil_ = 0;
    std::int64_t slowUntil_ = 0;
    bool stalled_ = false;  // a save blocked the tracker since the last tick
    std::int64_t noticesFrom_ = 0;  // the tick from which session notices are given
    memoryFiles::failure failingStep_ = memoryFiles::failure::none;
    std::size_t frontApp_ = 0;
    bool awayFromHome_ = false;
    bool standardOnly_ = false;
    bool zoneChanged_ = false;  // since the last tick
    std::vector<instant> sessionStarts_;
    std::size_t sessionFirst_ = 0;
    std::size_t checked_ = 0;
    std::size_t compared_ = 0;
    int taskNames_ = 0;

    std::int64_t days_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t nextReload_ = reloadEvery;
    std::int64_t reloads_ = 0;
    std::int64_t spans_ = 0;
    duration secondsChecked_{0};
    std::int64_t joins_ = 0;
    duration largestJoinError_{0};
    std::int64_t splits_ = 0;
    duration largestFollowed_{0};
    duration largestUnexplained_{0};
    std::int64_t stallChecks_ = 0;
    std::int64_t awayChecks_ = 0;
    std::int64_t appChecks_ = 0;
    std::int64_t offsetChecks_ = 0;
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
