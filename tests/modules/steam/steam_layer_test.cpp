/*
 * Tests the layer that pumps the Steam callback queue in manual-dispatch mode. It runs against
 * steam_stub, which logs each SDK call in steam_stub.calls and holds a queue of records to hand
 * out. Callbacks go to listeners registered per kind and per client or server side. Completed
 * async calls go to the handler lists stored under their call handle in a per-kind
 * Call_Result_Registry's waiting map, and those lists are dropped after delivery. The fixture
 * resets the SDK record, seen and temporary storage before each test and clears the registries
 * after; start() brings the layer up and discards the calls made during startup.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <steam/steam_api.h>

#include "context.h"
#include "steam_test_support.h"

using ::testing::ElementsAre;

namespace {
// Callback kind ids that the tests queue; the tests below show that NOT_LISTED is a kind the
// dispatcher has no entry for.
constexpr int32_t LOBBY_CREATED = 513;
constexpr int32_t OVERLAY_ACTIVATED = 331;
constexpr int32_t STATS_UNLOADED = 1108;
constexpr int32_t NOT_LISTED = 9999;

// Result for LOBBY_CREATED; with padding after result it takes the 16 bytes seen in the call log.
struct Lobby_Created {
    int32_t result;
    uint64_t lobby;
};

std::vector<std::string> seen;  // what the handlers and listeners below were given

// Reads the lobby field of the delivered result; 0x1234 prints as 4660.
void first_handler(void* result, bool failed) {
    seen.push_back("first " + std::to_string(static_cast<Lobby_Created*>(result)->lobby) + (failed ? " failed" : ""));
}
void second_handler(void*, bool failed) { seen.push_back(failed ? "second failed" : "second"); }
void overlay_listener(void* data) { seen.push_back("overlay " + std::to_string(*static_cast<uint8_t*>(data))); }
void other_overlay_listener(void*) { seen.push_back("other overlay"); }
void client_unloaded(void*) { seen.push_back("client unloaded"); }
void server_unloaded(void*) { seen.push_back("server unloaded"); }

// Dereferences without a check, so LOBBY_CREATED must already have a registry.
Call_Result_Registry& lobby_created() { return *find_call_result_registry(LOBBY_CREATED); }

// True when the pointer falls inside this thread's temporary buffer; this shows that a result was
// copied there before delivery.
bool in_temporary_storage(const void* pointer) {
    const std::byte* start = context.temporary_storage->buffer.get();
    auto* p = static_cast<const std::byte*>(pointer);
    return p >= start && p < start + context.temporary_storage->size;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SteamLayer : public ::testing::Test {
protected:
    void SetUp() override {
        reset_steam();
        seen.clear();
        reset_temporary_storage();
    }
    void TearDown() override { clear_steam_registries(); }

    // ASSERT_TRUE inside a helper returns only from the helper on failure, and the test goes on.
    void start() {
        steam_stub.client_running = true;
        ASSERT_TRUE(Steam_Init());
        forget_calls();
    }
};
}  // namespace

TEST_F(SteamLayer, StartsInManualDispatchModeOnlyWhenInitSucceeds) {
    EXPECT_FALSE(IsSteamRunning());  // the stand-in's default: no client
    // With no client running, Steam_Init fails.
    EXPECT_FALSE(Steam_Init());
    steam_stub.client_running = true;
    steam_stub.init_succeeds = false;
    EXPECT_TRUE(IsSteamRunning());
    EXPECT_FALSE(Steam_Init());
    // A failed init leaves steam_pipe at 0.
    EXPECT_EQ(steam_pipe, 0);

    steam_stub.init_succeeds = true;
    steam_stub.pipe = 7;
    EXPECT_TRUE(Steam_Init());
    EXPECT_EQ(steam_pipe, 7);
    // ManualDispatch_Init and GetHSteamPipe come only after the Init that succeeds.
    EXPECT_THAT(steam_stub.calls, ElementsAre("IsSteamRunning -> false", "Init -> false", "IsSteamRunning -> true",
                                              "Init -> false", "Init -> true", "ManualDispatch_Init",
                                              "GetHSteamPipe -> 7"));
}

TEST_F(SteamLayer, EmptyQueuePumpsOnceAndReleasesThreadMemory) {
    start();
    // One pump runs even with nothing queued: RunFrame, one empty GetNextCallback, then thread
    // memory is released.
    RunCallbacks();
    EXPECT_THAT(steam_stub.calls,
                ElementsAre("RunFrame(1)", "GetNextCallback(1) -> false", "ReleaseCurrentThreadMemory"));
}

TEST_F(SteamLayer, EveryMessageIsFreedWhetherListedOrNot) {
    start();
    uint8_t byte = 0;
    // Each record is freed after it is handled, whether its kind has no listeners, is unlisted, or
    // is listed.
    steam_stub_queue_record(OVERLAY_ACTIVATED, byte);  // listed, nobody listens
    steam_stub_queue_record(NOT_LISTED, byte);
    steam_stub_queue_record(STATS_UNLOADED, byte);
    RunCallbacks();
    EXPECT_THAT(steam_stub.calls,
                ElementsAre("RunFrame(1)", "GetNextCallback(1) -> true", "FreeLastCallback(1)",
                            "GetNextCallback(1) -> true", "FreeLastCallback(1)", "GetNextCallback(1) -> true",
                            "FreeLastCallback(1)", "GetNextCallback(1) -> false", "ReleaseCurrentThreadMemory"));
    EXPECT_TRUE(steam_stub.queue.empty());
    EXPECT_EQ(steam_stub.misuse_count, 0);
}

TEST_F(SteamLayer, ListenersGetTheirKindInOrderAndOtherKindsAreDropped) {
    start();
    // Listeners run in the order they were set, and the unlisted record queued first never reaches
    // them.
    find_callback_registry(OVERLAY_ACTIVATED, false)->listeners = {overlay_listener, other_overlay_listener};
    uint8_t active = 1;
    steam_stub_queue_record(NOT_LISTED, active);
    steam_stub_queue_record(OVERLAY_ACTIVATED, active);
    RunCallbacks();
    EXPECT_THAT(seen, ElementsAre("overlay 1", "other overlay"));
}

TEST_F(SteamLayer, StatsUnloadedGoesToTheSideBeingDispatched) {
    start();
    // The bool picks the side: false is the client registry and true is the server registry.
    find_callback_registry(STATS_UNLOADED, false)->listeners = {client_unloaded};
    find_callback_registry(STATS_UNLOADED, true)->listeners = {server_unloaded};
    uint64_t user = 0;
    steam_stub_queue_record(STATS_UNLOADED, user);
    // Passing false dispatches for the client side only, so the server listener does not see this
    // record.
    run_callbacks(steam_pipe, false);
    steam_stub_queue_record(STATS_UNLOADED, user);
    run_callbacks(steam_pipe, true);
    EXPECT_THAT(seen, ElementsAre("client unloaded", "server unloaded"));
}

TEST_F(SteamLayer, CompletedCallIsDeliveredOnceFromTemporaryStorage) {
    start();
    // Two handlers wait on call 42, yet the pending count is 1 because it counts calls, not
    // handlers.
    lobby_created().waiting[42] = {first_handler, second_handler};
    ASSERT_EQ(count_pending_call_results(), 1);

    Lobby_Created result{1, 0x1234};
    steam_stub_complete_call(42, LOBBY_CREATED, &result, sizeof result);
    static const void* delivered;
    delivered = nullptr;
    // delivered is static so the lambda needs no capture.
    lobby_created().waiting[42].push_back([](void* data, bool) { delivered = data; });
    RunCallbacks();

    // Handlers run in the order they were added.
    EXPECT_THAT(seen, ElementsAre("first 4660", "second"));
    // The result handed to the handlers was fetched into temporary storage, not taken from the
    // local struct.
    EXPECT_TRUE(in_temporary_storage(delivered));
    EXPECT_EQ(count_pending_call_results(), 0);
    // The fetch asks for 16 bytes, sizeof(Lobby_Created), with kind 513 taken from the completion
    // notice.
    EXPECT_THAT(steam_stub.calls, ElementsAre("RunFrame(1)", "GetNextCallback(1) -> true",
                                              "GetAPICallResult(1, call 42, 16 bytes, 513) -> true",
                                              "FreeLastCallback(1)", "GetNextCallback(1) -> false",
                                              "ReleaseCurrentThreadMemory"));

    // The same call completing again reaches nobody: its handlers were dropped.
    steam_stub_complete_call(42, LOBBY_CREATED, &result, sizeof result);
    RunCallbacks();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(SteamLayer, FailedCallStillReachesItsHandlersWithTheFlag) {
    start();
    lobby_created().waiting[5] = {second_handler};
    lobby_created().waiting[6] = {first_handler};
    Lobby_Created result{};
    // The trailing true marks the call as failed, and the handlers still run with failed set.
    steam_stub_complete_call(5, LOBBY_CREATED, &result, sizeof result, true);
    RunCallbacks();
    EXPECT_THAT(seen, ElementsAre("second failed"));
    EXPECT_EQ(count_pending_call_results(), 1);  // call 6 still waits
}

TEST_F(SteamLayer, UndeliverableOrUnlistedResultsDeliverNothing) {
    start();
    lobby_created().waiting[42] = {first_handler};

    // Announced, but the SDK cannot hand the result over: freed, and the call stays pending.
    SteamAPICallCompleted_t announced{};
    // The notice names call 42, but no result was queued for it, so fetching it fails (the log
    // shows false).
    announced.m_hAsyncCall = 42;
    announced.m_iCallback = LOBBY_CREATED;
    announced.m_cubParam = sizeof(Lobby_Created);
    steam_stub_queue_record(SteamAPICallCompleted_t::k_iCallback, announced);
    // Call 42 completing as a kind the dispatcher does not list.
    uint32_t other = 7;
    // This time the fetch succeeds, but NOT_LISTED has no registry, so nothing is delivered and
    // call 42 stays pending.
    steam_stub_complete_call(42, NOT_LISTED, &other, sizeof other);
    RunCallbacks();

    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(count_pending_call_results(), 1);
    EXPECT_THAT(steam_stub.calls, ElementsAre("RunFrame(1)", "GetNextCallback(1) -> true",
                                              "GetAPICallResult(1, call 42, 16 bytes, 513) -> false",
                                              "FreeLastCallback(1)", "GetNextCallback(1) -> true",
                                              "GetAPICallResult(1, call 42, 4 bytes, 9999) -> true",
                                              "FreeLastCallback(1)", "GetNextCallback(1) -> false",
                                              "ReleaseCurrentThreadMemory"));
}

TEST_F(SteamLayer, ShutdownWithNothingPendingDoesNotWait) {
    start();
    auto begin = std::chrono::steady_clock::now();
    // With nothing pending, ShutdownSteam returns true at once instead of using its 3-second
    // limit.
    EXPECT_TRUE(ShutdownSteam(3.0));
    EXPECT_LT(seconds_since(begin), 0.005);
    EXPECT_THAT(steam_stub.calls, ElementsAre("Shutdown"));
}

TEST_F(SteamLayer, ShutdownWithoutTimeLimitGivesUpOnPendingCallsAtOnce) {
    start();
    lobby_created().waiting[42] = {first_handler};
    auto begin = std::chrono::steady_clock::now();
    // A zero limit means no waiting: pending calls are abandoned, their handlers never run, and
    // false is returned.
    EXPECT_FALSE(ShutdownSteam(0));
    EXPECT_LT(seconds_since(begin), 0.005);
    EXPECT_THAT(steam_stub.calls, ElementsAre("Shutdown"));
    EXPECT_TRUE(seen.empty());
}

TEST_F(SteamLayer, ShutdownWaitEndsWhenTheLastCallCompletes) {
    start();
    lobby_created().waiting[42] = {first_handler};
    Lobby_Created result{1, 9};
    steam_stub_complete_call(42, LOBBY_CREATED, &result, sizeof result);
    auto begin = std::chrono::steady_clock::now();
    // Shutdown keeps dispatching until call 42's handler has run, and then shuts down.
    EXPECT_TRUE(ShutdownSteam(3.0));
    EXPECT_GE(seconds_since(begin), 0.010);  // slept before dispatching
    // The wait ends as soon as nothing is pending, well inside the 3-second limit.
    EXPECT_LT(seconds_since(begin), 1.0);
    EXPECT_THAT(seen, ElementsAre("first 9"));
    EXPECT_EQ(steam_stub.calls.back(), "Shutdown");
}
