#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ui_management/notices.h"

namespace {

std::vector<std::string> texts(const Notice_List& list) {
    std::vector<std::string> result;
    for (const Notice& notice : list.items) result.push_back(notice.text);
    return result;
}

// Runs the list's time on in frames of 1/60 s.
void run_for(Notice_List* list, float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) advance_notices(list, 1.0f / 60);
}

TEST(Notices, ShowThenFadeThenGo) {
    Notice_List list;
    add_notice(&list, {"Save failed: disk full"});
    run_for(&list, NOTICE_SHOW_SECONDS - 0.1f);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(notice_opacity(list.items[0]), 1.0f);
    run_for(&list, 0.6f);
    ASSERT_EQ(list.items.size(), 1u);
    float fading = notice_opacity(list.items[0]);
    EXPECT_GT(fading, 0.2f);
    EXPECT_LT(fading, 0.8f);
    run_for(&list, 0.6f);
    EXPECT_TRUE(list.items.empty());

    // A stall of seconds (a dragged window) counts as one short step, not the notice's whole time.
    add_notice(&list, {"Save failed: disk full"});
    advance_notices(&list, 30.0f);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(notice_opacity(list.items[0]), 1.0f);
}

TEST(Notices, StackNewestLastAtMostAFewAndARepeatRestartsItsTime) {
    Notice_List list;
    add_notice(&list, {"one"});
    run_for(&list, 5.0f);
    add_notice(&list, {"two"});
    add_notice(&list, {"one"});  // again: moves to the newest place with its time restarted
    EXPECT_EQ(texts(list), (std::vector<std::string>{"two", "one"}));
    run_for(&list, 3.0f);
    EXPECT_EQ(notice_opacity(list.items[1]), 1.0f);

    for (const char* text : {"three", "four", "five"}) add_notice(&list, {text});
    EXPECT_EQ(int64_t(list.items.size()), NOTICE_MAX_SHOWN);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"one", "three", "four", "five"}));

    // One line each: a reader's message may end in or hold line breaks.
    Notice_List lines;
    add_notice(&lines, {"a\nb\tc\n"});
    EXPECT_EQ(texts(lines), std::vector<std::string>{"a b c"});
}

// Every character 10 wide, as a fixed-width font draws it; bytes of a sequence count once.
float ten_per_character(std::string_view text) {
    float width = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 10;
    }
    return width;
}

TEST(Notices, TooLongTextIsCutAtACharacterWithAMark) {
    EXPECT_EQ(cut_to_width("short", 50, ten_per_character), "short");
    EXPECT_EQ(cut_to_width("abcdefghij", 80, ten_per_character), "abcde...");
    // "Зоя 山田" is 6 characters in 13 bytes: the cut keeps whole ones only.
    std::string cut = cut_to_width("/home/Зоя 山田/quol.sav", 130, ten_per_character);
    EXPECT_EQ(cut, "/home/Зоя ...");
    EXPECT_LE(ten_per_character(cut), 130);
    EXPECT_EQ(cut_to_width("/home/Зоя 山田/quol.sav", 110, ten_per_character), "/home/Зо...");
    EXPECT_EQ(cut_to_width("/home/Зоя 山田/quol.sav", 140, ten_per_character), "/home/Зоя 山...");
    // Not even the mark fits: the mark alone, never a split character.
    EXPECT_EQ(cut_to_width("山田", 5, ten_per_character), "...");
}

TEST(Notices, APathIsShortenedInItsMiddleKeepingItsStartAndFileName) {
    // Fits whole: as it is.
    EXPECT_EQ(shorten_path("", "/home/a/quol.sav", 160, ten_per_character), "/home/a/quol.sav");
    // The start and the file name around the mark; the lead counts too.
    EXPECT_EQ(shorten_path("", "/home/someone/Saved Games/quol/quol.sav", 200, ten_per_character), "/home/so.../quol.sav");
    EXPECT_EQ(shorten_path("why: ", "/home/someone/Saved Games/quol/quol.sav", 200, ten_per_character), "/ho.../quol.sav");
    // Whole characters only: "Зоя 山田" is 6 characters in 13 bytes.
    EXPECT_EQ(shorten_path("", "/home/Зоя 山田/x/quol.sav", 190, ten_per_character), "/home/З.../quol.sav");
    EXPECT_EQ(shorten_path("", "C:\\Users\\Зоя\\Saved Games\\quol\\quol.sav", 170, ten_per_character),
              "C:\\Us...\\quol.sav");
    // The file name alone is too long: its end, where its kind shows, after the mark.
    EXPECT_EQ(shorten_path("", "/a/very-long-file-name.sav", 120, ten_per_character), "...-name.sav");
    EXPECT_EQ(shorten_path("", "a-name-with-no-folder.sav", 80, ten_per_character), "...r.sav");
    EXPECT_EQ(shorten_path("", "/a/山田山田山田.sav", 80, ten_per_character), "...田.sav");
    // No room at all, not even for the mark.
    EXPECT_EQ(shorten_path("", "/a/quol.sav", 20, ten_per_character), "");
    EXPECT_EQ(shorten_path("a long reason: ", "/a/quol.sav", 100, ten_per_character), "");
}

TEST(Notices, TheReasonIsKeptWholeAndThePathGivesWay) {
    Notice_List list;
    const std::string path = "/home/" + std::string(60, 'p') + "/Saved Games/quol/quol.sav";
    add_notice(&list, {"Save not written: the save file is read-only", path});
    const Notice& notice = list.items[0];
    EXPECT_EQ(notice.text, "Save not written: the save file is read-only: " + path);
    EXPECT_EQ(fit_notice(notice, 2000, ten_per_character), notice.text);
    EXPECT_EQ(fit_notice(notice, 700, ten_per_character),
              "Save not written: the save file is read-only: /home/pppppp.../quol.sav");
    // Too narrow for the reason itself: then the reason is cut, never left half with a path.
    EXPECT_EQ(fit_notice(notice, 300, ten_per_character), "Save not written: the save ...");
}

TEST(Notices, FilesAreNamedBelowTheProfileFolderInTheSystemsSeparators) {
    EXPECT_EQ(player_path("/home/zoe/Saved Games/quol/quol.sav", "/home/zoe/Saved Games/quol", '/'),
              "Saved Games/quol/quol.sav");
    // Windows: the profile comes with backslashes, the game's own parts with slashes.
    EXPECT_EQ(player_path("C:\\users\\root/Saved Games/quol/quol.sav", "C:\\users\\root/Saved Games/quol", '\\'),
              "Saved Games\\quol\\quol.sav");
    EXPECT_EQ(player_path("data/config.dix", "", '\\'), "data\\config.dix");
    // Elsewhere, or without a game folder: the whole path; a backslash is a letter outside Windows.
    EXPECT_EQ(player_path("/mnt/sync/quol.sav", "/home/zoe/Saved Games/quol", '/'), "/mnt/sync/quol.sav");
    EXPECT_EQ(player_path("/home/zo\\e/quol.sav", "", '/'), "/home/zo\\e/quol.sav");
    EXPECT_EQ(player_path("/home/zoey/x.sav", "/home/zoe/Saved Games/quol", '/'), "/home/zoey/x.sav");
}

TEST(Notices, AWorkersNoticeReachesTheMainThreadsTake) {
    Notice_Queue queue;
    Notice_List list;
    std::thread worker([&] { queue_notice(&queue, {"Save failed: the save file is read-only"}); });
    worker.join();
    take_queued_notices(&queue, &list);
    EXPECT_EQ(texts(list), std::vector<std::string>{"Save failed: the save file is read-only"});
    EXPECT_TRUE(queue.texts.empty());

    // While a worker holds the queue the frame goes on without its notices, and gets them next frame.
    queue_notice(&queue, {"Save failed: disk full"});
    {
        std::lock_guard held(queue.mutex);
        std::thread frame([&] { take_queued_notices(&queue, &list); });
        frame.join();
        EXPECT_EQ(list.items.size(), 1u);
    }
    take_queued_notices(&queue, &list);
    EXPECT_EQ(list.items.size(), 2u);

    // One procedure from any thread: the main thread's notice is listed at once, another's waits.
    notices = {};
    show_notice("Save not loaded: the file is empty", "Saved Games/quol/quol.sav");
    std::thread other([] { show_notice("Save not written: the save file is read-only"); });
    other.join();
    EXPECT_EQ(texts(notices), std::vector<std::string>{"Save not loaded: the file is empty: Saved Games/quol/quol.sav"});
    take_queued_notices(&worker_notices, &notices);
    EXPECT_EQ(texts(notices).back(), "Save not written: the save file is read-only");
}

}  // namespace
