/*
 * Carries out one script command at a time against the engine. `execute` checks the words and
 * hands them to a handler, which feeds touches, keys or alert answers to the engine and runs
 * frames through `step`, where the virtual clock advances. `shot`, `pixel` and `compare` look at
 * the screen between frames and leave that clock alone, while `bench` alone reads real clocks.
 * Replies go out through `answerLine` as one JSON line each, and a command that cannot be done
 * ends in a Failure.
 */
#include "driver.h"

#include "engine/platform/png.h"
#include "engine/render/renderer.h"
#include "legibility.h"
#include "state.h"
#include "stats.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace wobbletrek::drive {
namespace {

// Timeouts and gesture times are spans of the driver's own clock, not of real time: at 60 frames a
// second this one lasts 3600 frames, however fast they run.
constexpr Millis UNTIL_TIMEOUT = 60000;
constexpr Millis PRESS_TIMEOUT = 10000;
constexpr Millis SWIPE_TIME = 200;
/// A swipe crosses this share of the content's width, centred.
constexpr double SWIPE_SHARE = 0.4;
constexpr Millis MONKEY_LONGEST_WAIT = 1000;
/// Where the back key closes the game.
constexpr std::string_view MENU_SCENE = "app.pages.menu";
constexpr int TITLE_PAGE = 1;
/// Real time that one frame waits at most for network activity.
constexpr Millis REQUEST_PATIENCE = 30000;
/// `bench` takes its yardstick every so many frames and keeps the median, so that the yardstick
/// meets the same load from the rest of the machine as the frames that it measures.
constexpr long FILL_EVERY = 10;

double number(const std::string& word, std::string_view what) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so "12px" is refused rather than read as 12. from_chars
    // also accepts "inf" and "nan", which the finite check turns away before they reach a frame
    // count or a position.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        throw Failure(fmt::format("{} must be a number, not {}", what, word));
    return value;
}

// The counts include the verb itself: `until KEY VALUE [MS]` is 3 to 4 words. Handlers call this
// first, as they index `words` without further checks.
void expectWords(const std::vector<std::string>& words, std::size_t least, std::size_t most,
                 std::string_view usage) {
    if (words.size() < least || words.size() > most)
        throw Failure(fmt::format("expected: {}", usage));
}

Millis span(const std::string& word) {
    const double value = number(word, "MS");
    if (value < 0)
        throw Failure("MS must not be negative");
    return value;
}

/// Frames that cover a span: a span shorter than one frame still runs one.
long framesIn(Millis time) {
    // Keeps rounding error in the division from adding a frame: a quotient of 3.0000000001 gives 3
    // frames, not 4. A span of 0 gives none.
    constexpr double SLACK = 1e-9;
    return static_cast<long>(std::ceil(time / FRAME_TIME - SLACK));
}

// Real time from an arbitrary starting point, so only differences between two readings mean
// anything.
Millis steadyNow() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

/// CPU time of every thread of the process so far.
Millis cpuNow() {
    // User and system time are added, each from whole seconds and microseconds: 2 s and 500000 µs
    // make 2500 ms.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto millis = [](timeval time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return millis(usage.ru_utime) + millis(usage.ru_stime);
}

/// A word as `until` compares it: JSON where it reads as JSON, a string otherwise.
nlohmann::json expected(const std::string& word) {
    // The last argument turns parse exceptions off, so a word that is no JSON comes back
    // discarded: `true` becomes a boolean and `12` a number, while `app.pages.menu` stays a
    // string.
    auto value = nlohmann::json::parse(word, nullptr, false);
    return value.is_discarded() ? nlohmann::json(word) : value;
}

bool matches(const nlohmann::json& actual, const nlohmann::json& wanted) {
    // Numbers compare by value whatever their JSON type, so 1 matches 1.0. There is no tolerance,
    // and a number never matches a string that spells it.
    if (actual.is_number() && wanted.is_number())
        return actual.get<double>() == wanted.get<double>();
    return actual == wanted;
}

} // namespace

Driver::Driver(Engine& engine, std::ostream& out)
    : engine_(engine), out_(out), start_(engine.runtime().now()), clock_(start_),
      chance_(engine.config().seed) {}

// The command must hold at least one word, as the first is read unchecked.
void Driver::execute(const Command& command) {
    const Words& words = command.words;
    const std::string& verb = words.front();
    if (verb == "wait")
        wait(words);
    else if (verb == "until")
        until(words);
    else if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
        expectWords(words, 3, 3, verb + " X Y");
        const Vec2 at{number(words[1], "X"), number(words[2], "Y")};
        if (verb == "tap")
            tap(at);
        else
            touch(verb == "down"   ? TouchEvent::Phase::began
                  : verb == "move" ? TouchEvent::Phase::moved
                                   : TouchEvent::Phase::ended,
                  at);
    } else if (verb == "swipe") {
        expectWords(words, 2, 2, "swipe left|right");
        if (words[1] != "left" && words[1] != "right")
            throw Failure("expected: swipe left|right");
        swipe(words[1] == "left" ? -1 : 1);
    } else if (verb == "press")
        press(words);
    else if (verb == "answer")
        answer(words);
    else if (verb == "key") {
        expectWords(words, 2, 2, "key back");
        if (words[1] != "back")
            throw Failure(fmt::format("there is no key {}; there is back", words[1]));
        // Both phases go in before the frame, so a single frame follows the whole key press.
        engine_.key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::down});
        engine_.key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::up});
        step();
    } else if (verb == "suspend") {
        expectWords(words, 1, 1, "suspend");
        // No frame runs here or until `resume`. Meanwhile `wait` returns at once, and `until`
        // fails unless its value already matches.
        engine_.suspend();
    } else if (verb == "resume") {
        expectWords(words, 1, 1, "resume");
        engine_.resume();
    } else if (verb == "open") {
        expectWords(words, 2, 2, "open ADDRESS");
        engine_.open(words[1]);
    } else if (verb == "fly")
        fly(words);
    else if (verb == "monkey")
        monkey(words);
    else if (verb == "shot")
        shot(words);
    else if (verb == "compare")
        compare(words);
    else if (verb == "state") {
        expectWords(words, 1, 1, "state");
        answerLine(state(engine_));
    } else if (verb == "pixel") {
        expectWords(words, 3, 3, "pixel X Y");
        pixel({number(words[1], "X"), number(words[2], "Y")});
    } else if (verb == "legibility") {
        expectWords(words, 1, 1, "legibility");
        const nlohmann::json found = legibility(engine_);
        if (found.is_null())
            throw Failure("there is no renderer to draw the screen with");
        answerLine(found);
    } else if (verb == "bench")
        bench(words);
    else
        throw Failure(fmt::format("unknown command {}", verb));
    // Catches errors raised outside a frame, as by `open` or `resume`, which never reach the same
    // check in `step`. An answer may already have been written by then.
    if (engine_.failure())
        throw Failure("unhandled error: " + *engine_.failure());
}

void Driver::step() {
    // A suspended game runs no frames; its clock stands still, as on a phone.
    if (engine_.suspended() || engine_.closed())
        return;
    // The clock waits for the replies under way, so that a run repeats whatever the network does.
    if (engine_.network().busy())
        engine_.network().wait(REQUEST_PATIENCE);
    // Multiplying the frame count instead of adding up steps keeps rounding errors from piling up:
    // at 60 frames a second, frame 3 lies 50 ms after the start.
    clock_ = start_ + double(++frames_) * 1000.0 / FRAMES_PER_SECOND;
    engine_.frame(clock_);
    if (engine_.failure())
        throw Failure("unhandled error: " + *engine_.failure());
}

void Driver::runFor(Millis time) {
    for (long frame = 0, frames = framesIn(time); frame < frames && !engine_.suspended(); ++frame)
        step();
}

// Each touch gets a frame of its own, so a tap takes two frames and the game runs once with the
// finger down.
void Driver::touch(TouchEvent::Phase phase, Vec2 at) {
    engine_.touch(phase, at);
    step();
}

void Driver::tap(Vec2 at) {
    touch(TouchEvent::Phase::began, at);
    touch(TouchEvent::Phase::ended, at);
}

void Driver::swipe(double direction) {
    const Size content = engine_.contentSize();
    const Vec2 centre{content.width / 2, content.height / 2};
    // Half the way, signed by the direction: for a content width of 320 and direction 1 it is 64,
    // so the finger goes from 64 left of the centre to 64 right of it. Direction -1 swaps the
    // ends.
    const Vec2 half{direction * content.width * SWIPE_SHARE / 2, 0};
    // With frames of 1000/60 ms this is 12: one touch begins, 11 move and one ends, the sixth move
    // lying on the centre.
    const int frames = static_cast<int>(std::round(SWIPE_TIME / FRAME_TIME));
    touch(TouchEvent::Phase::began, centre - half);
    for (int frame = 1; frame < frames; ++frame)
        touch(TouchEvent::Phase::moved, centre - half + half * (2.0 * frame / frames));
    touch(TouchEvent::Phase::ended, centre + half);
}

void Driver::wait(const Words& words) {
    expectWords(words, 2, 2, "wait MS");
    runFor(span(words[1]));
}

void Driver::until(const Words& words) {
    expectWords(words, 3, 4, "until KEY VALUE [MS]");
    const Millis timeout = words.size() == 4 ? span(words[3]) : UNTIL_TIMEOUT;
    const nlohmann::json wanted = expected(words[2]);
    const Millis end = clock_ + timeout;
    // The state is looked at before any frame runs, so a value that already holds costs no time
    // and a timeout of 0 still checks once. The match comes before the deadline test, so a value
    // reached on the last frame counts.
    for (;;) {
        const nlohmann::json now = state(engine_);
        if (!now.contains(words[1]))
            throw Failure(fmt::format("state has no key {}", words[1]));
        if (matches(now[words[1]], wanted))
            return;
        // A suspended game's clock stands still, so the deadline would never come; the wait fails
        // at once instead.
        if (clock_ >= end || engine_.suspended())
            throw Failure(fmt::format("{} is {}, not {}, after {} ms", words[1],
                                      now[words[1]].dump(), wanted.dump(), timeout));
        step();
    }
}

void Driver::press(const Words& words) {
    expectWords(words, 2, 2, "press NAME");
    const Millis end = clock_ + PRESS_TIMEOUT;
    for (;;) {
        if (const auto open = engine_.alerts().open()) {
            // An open alert takes every touch: only its buttons can be pressed.
            const auto& buttons = open->buttons;
            // Alert buttons are answered by a number counting from 1: for the buttons "No" and
            // "Yes", pressing "Yes" finds index 1 and answers 2. Of two equal labels the first is
            // taken. An alert without the label keeps the loop waiting, even if a control of that
            // name lies beneath.
            if (const auto at = std::ranges::find(buttons, words[1]); at != buttons.end()) {
                engine_.alerts().answer(static_cast<int>(at - buttons.begin()) + 1);
                engine_.runtime().settle();
                step();
                return;
            }
        } else if (const auto found = engine_.pressables().find(words[1])) {
            tap(found->position);
            return;
        }
        if (clock_ >= end || engine_.suspended())
            throw Failure(
                fmt::format("no visible, enabled {} after {} ms", words[1], PRESS_TIMEOUT));
        step();
    }
}

void Driver::answer(const Words& words) {
    expectWords(words, 2, 2, "answer N");
    const double n = number(words[1], "N");
    if (!engine_.alerts().open())
        throw Failure("no alert is open");
    // The whole-number test comes first, so 1.5 is refused without reaching the alert, rather than
    // cut down to button 1.
    if (n != std::floor(n) || !engine_.alerts().answer(static_cast<int>(n)))
        throw Failure(fmt::format("the alert has no button {}", words[1]));
    engine_.runtime().settle();
    step();
}

void Driver::fly(const Words& words) {
    expectWords(words, 2, 3, "fly MS [idle|casual|expert]");
    const Millis time = span(words[1]);
    Skill skill = Skill::casual;
    if (words.size() == 3) {
        if (words[2] == "idle")
            skill = Skill::idle;
        else if (words[2] == "expert")
            skill = Skill::expert;
        else if (words[2] != "casual")
            throw Failure("expected: fly MS [idle|casual|expert]");
    }
    Autopilot* pilot = engine_.host() ? engine_.host()->autopilot() : nullptr;
    if (!pilot)
        throw Failure("there is no run to fly");
    for (long frame = 0, frames = framesIn(time);
         frame < frames && !pilot->over() && !engine_.suspended(); ++frame) {
        // The pilot's touches go in without frames of their own, unlike those of `touch`, so all
        // of them belong to the one frame that follows.
        for (const Autopilot::Touch& touch : pilot->step(skill))
            engine_.touch(touch.phase, touch.position);
        step();
        // The run may end and its scene, the pilot with it, go.
        pilot = engine_.host()->autopilot();
        if (!pilot)
            break;
    }
}

void Driver::monkey(const Words& words) {
    expectWords(words, 2, 2, "monkey N");
    const double count = number(words[1], "N");
    const Size content = engine_.contentSize();
    // `waiting` has to stay last, since its value is the upper bound of the draw below; a new move
    // goes before it and needs its own case.
    enum Move { tapping = 1, swipingLeft, swipingRight, backKey, answering, pausing, waiting };
    for (int done = 0; done < count && !engine_.closed(); ++done) {
        switch (chance_.random(1, waiting)) {
        case tapping:
            // The braces fix the order of the two draws, x before y, which keeps a seeded run
            // repeatable across compilers.
            tap({chance_.random() * content.width, chance_.random() * content.height});
            break;
        case swipingLeft:
            swipe(-1);
            break;
        case swipingRight:
            swipe(1);
            break;
        case backKey:
            // On the title the key closes the game, which would end the monkey after a handful
            // of moves; there it waits a frame instead.
            if (onTitle()) {
                step();
                break;
            }
            engine_.key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::down});
            engine_.key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::up});
            step();
            break;
        case answering:
            if (const auto open = engine_.alerts().open()) {
                // Buttons count from 1, so the lower bound of this draw names none of them.
                engine_.alerts().answer(chance_.random(0, double(open->buttons.size())));
                engine_.runtime().settle();
            }
            step();
            break;
        case pausing:
            // No frame runs between the two calls, so the game's clock does not move while it is
            // suspended.
            engine_.suspend();
            engine_.resume();
            step();
            break;
        case waiting:
            runFor(chance_.random() * MONKEY_LONGEST_WAIT);
            break;
        }
    }
}

// Without a host there is no scene to ask, and the answer is false.
bool Driver::onTitle() const {
    if (!engine_.host())
        return false;
    const SceneState scene = engine_.host()->sceneState();
    return scene.scene == MENU_SCENE && scene.page == TITLE_PAGE;
}

void Driver::shot(const Words& words) {
    expectWords(words, 2, 2, "shot FILE");
    const auto picture = engine_.capture();
    if (!picture)
        throw Failure("there is no renderer to draw the screen with");
    if (!savePng(*picture, words[1]))
        throw Failure(fmt::format("cannot write {}", words[1]));
}

void Driver::pixel(Vec2 at) {
    const auto picture = engine_.capture();
    if (!picture)
        throw Failure("there is no renderer to draw the screen with");
    const Vec2 place = engine_.viewport().toPixels(at);
    // Rounding down before the cast matters at the edges: -0.4 becomes -1 and is refused, where a
    // bare cast would give 0 and read the first column.
    const int x = static_cast<int>(std::floor(place.x)), y = static_cast<int>(std::floor(place.y));
    if (x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        throw Failure("the point is off the screen");
    // Four bytes a pixel, row by row: in a picture 100 wide, the point (3, 2) starts at (200 + 3)
    // * 4 = 812. The fourth byte, alpha, is not reported.
    const auto start = static_cast<std::size_t>((y * picture->width + x) * 4);
    answerLine(nlohmann::json::array(
        {picture->rgba[start], picture->rgba[start + 1], picture->rgba[start + 2]}));
}

void Driver::compare(const Words& words) {
    expectWords(words, 1, 1, "compare");
    Renderer* renderer = engine_.renderer();
    if (!renderer)
        throw Failure("there is no renderer to draw the screen with");
    const RendererOptions chosen = renderer->options();
    // A copy that differs in one option. No frame runs between the two captures, so both show the
    // same moment of the game, drawn with and without that option.
    RendererOptions general = chosen;
    general.specialise = false;
    renderer->setOptions(general);
    const auto reference = engine_.capture();
    // Puts the game's own options back, both for the second picture and for whatever is drawn
    // after this command.
    renderer->setOptions(chosen);
    const auto drawn = engine_.capture();
    int worst = 0;
    std::size_t differing = 0, at = 0;
    for (std::size_t i = 0; i < reference->rgba.size() && i < drawn->rgba.size(); ++i) {
        const int apart = std::abs(int(reference->rgba[i]) - int(drawn->rgba[i]));
        if (apart > worst) {
            worst = apart;
            // Turns a byte's index into a pixel's: in a picture 100 wide, byte 1210 belongs to
            // pixel 302, reported as (2, 3). Only a strictly larger difference replaces it, so the
            // first of equal worst pixels stays. `differing` counts bytes, not pixels.
            at = i / 4;
        }
        differing += apart > 0 ? 1 : 0;
    }
    const auto width = std::size_t(std::max(drawn->width, 1));
    answerLine({{"worst", worst},
                {"at", {at % width, at / width}},
                {"differing", differing},
                {"bytes", drawn->rgba.size()}});
}

void Driver::bench(const Words& words) {
    expectWords(words, 2, 2, "bench MS");
    const Millis time = span(words[1]);
    std::vector<double> update, draw, fill;
    // CPU time spent on the yardstick, taken off the total at the end so that `cpu_ms` covers the
    // frames alone.
    Millis aside = 0;
    const Millis cpuStart = cpuNow();
    Autopilot* pilot = engine_.host() ? engine_.host()->autopilot() : nullptr;
    for (long frame = 0, frames = framesIn(time); frame < frames && !engine_.suspended(); ++frame) {
        if (pilot)
            for (const Autopilot::Touch& touch : pilot->step(Skill::casual))
                engine_.touch(touch.phase, touch.position);
        // The pilot's touches come before this reading, so their cost shows in `cpu_ms` but not in
        // `update_ms`. Any wait for the network inside `step` does count as update time.
        const Millis before = steadyNow();
        step();
        const Millis between = steadyNow();
        engine_.draw();
        engine_.finishDrawing();
        draw.push_back(steadyNow() - between);
        update.push_back(between - before);
        // Fetched anew after the frame, since the scene may have taken the pilot with it. Once it
        // is gone it stays null, so a run begun later in the same bench is not steered.
        pilot = pilot && engine_.host() ? engine_.host()->autopilot() : nullptr;
        // Frames 0, 10, 20 and so on: 25 frames give 3 samples. The frame's own readings are
        // already taken, so the yardstick does not enter them.
        if (frame % FILL_EVERY == 0) {
            const Millis cpuBefore = cpuNow();
            fill.push_back(engine_.fillYardstick());
            aside += cpuNow() - cpuBefore;
        }
    }
    // A span of 0 or a suspended game runs no frame; one sample is taken all the same, so
    // `fill_ms` has a value to report.
    if (fill.empty())
        fill.push_back(engine_.fillYardstick());
    const auto frames = static_cast<double>(update.size());
    answerLine({{"frames", update.size()},
                {"update_ms", percentiles(update)},
                {"draw_ms", percentiles(draw)},
                {"cpu_ms", frames > 0 ? (cpuNow() - cpuStart - aside) / frames : 0.0},
                {"draw_calls", engine_.drawCalls()},
                {"fill_ms", percentiles(fill)["p50"]}});
}

void Driver::answerLine(const nlohmann::json& line) {
    // Without an indent `dump` stays on one line and escapes line breaks inside strings, so a
    // reader can take each line as one whole answer. The flush lets it arrive before the next
    // command runs.
    out_ << line.dump() << '\n' << std::flush;
}

} // namespace wobbletrek::drive
