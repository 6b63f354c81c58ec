// Runs the real game loop in one state (debug overlay on, as the game starts) and reports its frame
// rate and the CPU time per frame of the whole process (the software renderer's threads included)
// over the frames after a warm-up, then the resident memory at the end of the run:
//   bench_game [menu|day|night|pause] [--seconds S] [--warm-up S]
// The last line is for bench/run.py. Without a display it re-runs itself under xvfb-run. Run it
// where the game finds its files, with HOME naming a scratch folder so that no save is read.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime.h"
#include "scene_management/scene_manager.h"
#include "ui_management/draw_ui.h"
#include "vellmarch.h"

int game_main();

namespace {

constexpr double BUDGET_SECONDS = 1.1 / 60.0;
constexpr int64_t NIGHT_HOUR = 20;  // dark from the start; midnight is 80 s of play away

double run_seconds = 10.0;
double warm_up_seconds = 2.0;

double now_seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Frame_Sample {
    double end_wall;      // when the frame's present-and-wait returned
    double process_cpu;   // the process's CPU time then
    double drawing_cpu;   // main-thread CPU from the previous frame's end to this present
};

std::vector<Frame_Sample> samples;
double frame_start_thread_cpu = 0;
double drawing_cpu = 0;
long resident_kb = -1;

long resident_memory_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

void frame_probe_before_present() {
    drawing_cpu = now_seconds(CLOCK_THREAD_CPUTIME_ID) - frame_start_thread_cpu;
}

void frame_probe_after_present() {
    double wall = now_seconds(CLOCK_MONOTONIC);
    samples.push_back({wall, now_seconds(CLOCK_PROCESS_CPUTIME_ID), drawing_cpu});
    frame_start_thread_cpu = now_seconds(CLOCK_THREAD_CPUTIME_ID);
    // Timed from the first presented frame, after start-up; at least two frames are measured.
    size_t count = samples.size();
    bool measured_two = count >= 3 && samples[count - 3].end_wall - samples[0].end_wall >= warm_up_seconds;
    if (wall - samples[0].end_wall >= run_seconds && measured_two && running) {
        running = false;  // ends through the normal shutdown
        resident_kb = resident_memory_kb();
    }
}

static void report(const char* state) {
    double start_wall = samples.empty() ? 0 : samples[0].end_wall;
    size_t first = 0;
    while (first < samples.size() && samples[first].end_wall - start_wall < warm_up_seconds) first++;
    if (samples.size() < first + 2) {
        std::printf("no frames measured\n");
        return;
    }
    std::vector<double> lengths, drawing;
    int64_t over_budget = 0;
    for (size_t i = first + 1; i < samples.size(); i++) {
        double length = samples[i].end_wall - samples[i - 1].end_wall;
        lengths.push_back(length);
        drawing.push_back(samples[i].drawing_cpu);
        if (length > BUDGET_SECONDS) over_budget++;
    }
    auto percentile = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v[size_t(p * double(v.size() - 1))];
    };
    size_t frames = lengths.size();
    double measured = samples.back().end_wall - samples[first].end_wall;
    double cpu_per_frame = (samples.back().process_cpu - samples[first].process_cpu) / double(frames);
    std::printf("%s, debug overlay on: %zu frames in %.1f s after %.1f s of warm-up\n", state, frames, measured,
                warm_up_seconds);
    std::printf("  frames per second      %.2f\n", double(frames) / measured);
    std::printf("  frame length           median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(lengths, 0.5) * 1e3,
                percentile(lengths, 0.99) * 1e3, percentile(lengths, 1.0) * 1e3);
    std::printf("  frames over %.3f ms    %lld of %zu\n", BUDGET_SECONDS * 1e3, (long long)over_budget, frames);
    std::printf("  main thread CPU before the present: median %.3f ms\n", percentile(drawing, 0.5) * 1e3);
    std::printf("  process CPU per frame, all threads, present and wait included: %.3f ms\n", cpu_per_frame * 1e3);
    std::printf("  resident memory after %.1f s: %.1f MB\n", samples.back().end_wall - start_wall,
                double(resident_kb) / 1024.0);
    std::printf("result cpu_ms %.4f rss_mb %.2f frames %zu\n", cpu_per_frame * 1e3, double(resident_kb) / 1024.0,
                frames);
}

int main(int argc, char** argv) {
    if (!getenv("DISPLAY")) {
        std::vector<char*> command = {(char*)"xvfb-run", (char*)"-a", (char*)"-s", (char*)"-screen 0 1920x1080x24"};
        command.insert(command.end(), argv, argv + argc + 1);
        execvp("xvfb-run", command.data());
        std::perror("xvfb-run");
        return 1;
    }
    const char* state = "day";
    auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    for (int i = 1; i < argc; i++) {
        if (is(argv[i], "--seconds") && i + 1 < argc) run_seconds = std::atof(argv[++i]);
        else if (is(argv[i], "--warm-up") && i + 1 < argc) warm_up_seconds = std::atof(argv[++i]);
        else if (is(argv[i], "menu") || is(argv[i], "day") || is(argv[i], "night") || is(argv[i], "pause"))
            state = argv[i];
        else {
            std::fprintf(stderr, "usage: bench_game [menu|day|night|pause] [--seconds S] [--warm-up S]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "x11", 0);
    init_thread_context(0, 256 * 1024);
    // Straight into the state, no splash, no clicks: the frames run the same code as the player's.
    current_scene = is(state, "menu") ? MAIN_MENU : GAME;
    if (is(state, "night")) ingame_hours = NIGHT_HOUR;
    if (is(state, "pause")) {
        pause_toggle = true;  // as Escape leaves it
        pause_state = 1;
    }
    frame_start_thread_cpu = now_seconds(CLOCK_THREAD_CPUTIME_ID);
    int status = game_main();
    report(state);
    return status;
}
