// The leaderboard: its rules, its friend tabs over lists made here, the achievements tab over the
// save's records, and the page over a stand-in for its scene.
#include "../fixture.h"
#include "scenes/boot/steps.h"
#include "scenes/menu/leaderboard_achievements.h"
#include "scenes/menu/leaderboard_page.h"
#include "shell/utils.h"
#include "stand_in_scene.h"
#include "widgets/button.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wobbletrek::menu {
namespace {

// The name and the rank have defaults because the sorts and filters tested here go by score and
// rank points. The player's flag is not set, so an entry becomes the player's through you().
FriendStruct pal(std::string id, double score, int rankPoints, int rank = 1) {
    return {
        .id = std::move(id), .name = "Pal", .score = score, .rank = rank, .rankPoints = rankPoints};
}

// Builds on pal() with the id "-1", which is how the player shows up in the lists of ids below.
// The rank stays at pal()'s default of 1.
FriendStruct you(double score, int rankPoints) {
    FriendStruct player = pal("-1", score, rankPoints);
    player.name = "You";
    player.isPlayer = true;
    return player;
}

// Reduces a list to its order, so that one comparison checks a whole sort.
std::vector<std::string> ids(const std::vector<FriendStruct>& list) {
    std::vector<std::string> out;
    for (const FriendStruct& entry : list)
        out.push_back(entry.id);
    return out;
}

// The second sort starts from the result of the first, so equals have to keep the order they have
// at that moment. Descending, the two entries with 9 and 30 come first, b before the player as in
// the input. Ascending by score, a and c with 5 lead, and b still stands before the player.
TEST(LeaderboardRules, SortsKeepTheOrderOfEquals) {
    std::vector<FriendStruct> list{pal("a", 5, 10), pal("b", 9, 30), pal("c", 5, 10), you(9, 30)};
    sortEntries(list, SortKind::leaderboard, false);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"b", "-1", "a", "c"}));
    sortEntries(list, SortKind::scores, true);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"a", "c", "b", "-1"}));

    std::vector<AchievementRecord> records{
        {.identifier = "mirage"}, {.identifier = "Zed"}, {.identifier = "iceman"}};
    // Z has code 90 and i has code 105, so Zed passes both lower-case names although a dictionary
    // would put it last.
    sortEntries(records, true);
    // By character codes: capitals first.
    EXPECT_EQ(records[0].identifier, "Zed");
    EXPECT_EQ(records[2].identifier, "mirage");
}

// The result holds indexes into the list, not entries. Of the scores 120, 0, -1 and the player's
// 0, the first passes as a scorer and the last as the player, which gives 0 and 3. The ranks tab
// leaves nobody out.
TEST(LeaderboardRules, TheScoresTabShowsScorersAndAlwaysThePlayer) {
    const std::vector<FriendStruct> list{pal("a", 120, 1), pal("b", 0, 1), pal("c", -1, 1),
                                         you(0, 0)};
    EXPECT_EQ(rowsOf(list, LeaderboardTabKind::scores), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(rowsOf(list, LeaderboardTabKind::ranks), (std::vector<std::size_t>{0, 1, 2, 3}));
}

// The offset is half the room less the row's centre, held between the room less the list's height
// and 0. The middle row gives 50 - 112.5 = -62.5. The last gives 50 - 237.5 = -187.5, held at 100
// - 250 = -150, and the first gives 37.5, held at 0.
TEST(LeaderboardRules, TheListRestsOnThePlayerWithoutEmptyRoom) {
    struct Row {
        double listHeight, centre, expected;
    };
    // Room 100, rows 25 high.
    for (const Row row : {Row{50, 12.5, 0},        // shorter than the room: at the top
                          Row{250, 12.5, 0},       // the player first
                          Row{250, 237.5, -150},   // the player last: the bottom at the bottom
                          Row{250, 112.5, -62.5}}) // in the middle: centred
        EXPECT_DOUBLE_EQ(playerOffset(row.listHeight, row.centre, 100), row.expected)
            << row.listHeight << " " << row.centre;

    // The arguments are the content's height, the room and the place where the content starts.
    // Here the lower bound is 100 - 250 = -150 and the upper bound is the start, 0.
    const ScrollRange tall = scrollRange(250, 100, 0);
    EXPECT_DOUBLE_EQ(tall.clamp(-400), -150);
    EXPECT_DOUBLE_EQ(tall.clamp(30), 0);
    // A grid under a summary 20 high stops right under it, and a short one stays put.
    EXPECT_DOUBLE_EQ(scrollRange(250, 100, 20).clamp(-400), -150);
    // Content 50 high that starts at 20 ends at 70, inside the room of 100, so both bounds meet at
    // 20 and a drag cannot move it.
    EXPECT_DOUBLE_EQ(scrollRange(50, 100, 20).clamp(-40), 20);
}

TEST(LeaderboardRules, NamesStayOnOneLineAndAreCutAfterWholeCharacters) {
    EXPECT_EQ(rowName("Maple Quill"), "Maple Quill");
    // A line break or a tab becomes one space, because a row has height for a single line.
    EXPECT_EQ(rowName("Two\nLines\tHere"), "Two Lines Here");
    // Both bytes are invalid in UTF-8, and each gives its own question mark, so the text stays
    // drawable and keeps its length.
    EXPECT_EQ(rowName("Bad \xff\xfe bytes"), "Bad ?? bytes");
    // Cyrillic takes two bytes a letter: the cut never halves one.
    const std::string long30(30, 'x');
    EXPECT_EQ(rowName(long30), std::string(24, 'x') + "...");
    std::string cyrillic;
    for (int k = 0; k < 30; ++k)
        cyrillic += "Д";
    const std::string cut = rowName(cyrillic);
    // The limit counts characters, not bytes: 24 letters and three dots make 27 characters, though
    // they take 51 bytes.
    EXPECT_EQ(utils::utf8::characters(cut).size(), 24u + 3u);
    EXPECT_TRUE(cut.starts_with("ДДД") && cut.ends_with("Д..."));
    EXPECT_EQ(rowName(""), "");
}

TEST(LeaderboardRules, AchievementTotalsTiersAndProgress) {
    const std::vector<AchievementRecord> records{
        {.identifier = "a", .points = 10, .percentComplete = 100},
        {.identifier = "b", .points = 25, .percentComplete = 40, .isHidden = true},
        {.identifier = "c", .points = 5, .percentComplete = 55.5},
        {.identifier = "d", .points = 20, .percentComplete = 120, .isHidden = true}};
    // Hidden records count in all four totals. Records a and d are complete, since 120 percent
    // counts as much as 100, so 10 + 20 = 30 of the 60 points are earned.
    const AchievementTotals totals = totalsOf(records);
    EXPECT_EQ(totals.total, 4);
    EXPECT_EQ(totals.completed, 2);
    EXPECT_EQ(totals.totalPoints, 60);
    EXPECT_EQ(totals.earnedPoints, 30);
    EXPECT_DOUBLE_EQ(totals.fill(), 0.5);
    // Without records there are no points to divide by, and the bar has to come out empty instead
    // of not a number.
    EXPECT_DOUBLE_EQ(AchievementTotals{}.fill(), 0);
    // A hidden achievement gets a cell once it is complete: b at 40 percent has none, d at 120 has
    // one.
    EXPECT_FALSE(hasCell(records[1]));
    EXPECT_TRUE(hasCell(records[3]));

    struct Tier {
        int points, icon;
    };
    // A tier starts at its lower bound and runs up to the next: 25 points get icon 25, 24 drop to
    // icon 20, and anything under 10 gets icon 5.
    for (const Tier tier : {Tier{30, 25}, Tier{25, 25}, Tier{24, 20}, Tier{15, 15}, Tier{10, 10},
                            Tier{9, 5}, Tier{0, 5}})
        EXPECT_EQ(tierOf(tier.points).icon, tier.icon) << tier.points;

    EXPECT_EQ(progressText(55.5), "56%");
    EXPECT_EQ(progressText(0), "0%");
    // The shift is the part of the width still covered: nothing done leaves all 80, and 75 percent
    // done leaves a quarter, 20.
    EXPECT_DOUBLE_EQ(revealShift(80, 0), 80);
    EXPECT_DOUBLE_EQ(revealShift(80, 75), 20);
    // Cells are numbered from 1 and fill two columns. Cell 3 opens the second row, at x 0 and y
    // 50, and cell 4 stands beside it at half the width, 200.
    EXPECT_EQ(cellPlace(3, 400, 50), (Vec2{0, 50}));
    EXPECT_EQ(cellPlace(4, 400, 50), (Vec2{200, 50}));
}

class LeaderboardTest : public testing_scenes::ScenesTest {
protected:
    Services& boot(DeviceKind device = DeviceKind::android) {
        Services& s = start(device);
        const BootFacts facts{.firstInstall = true};
        for (const BootStep& step : startupSteps(s, facts))
            step.run();
        scene_ = std::make_unique<StandInScene>(s);
        return s;
    }
    // The pointers to the tabs go first, then the shared state, which was made from the scene,
    // then the scene itself. The base fixture comes last because the scene was built on the
    // services it started.
    void TearDown() override {
        tabs_.clear();
        shared_.reset();
        scene_.reset();
        ScenesTest::TearDown();
    }

    /// A friend tab over a list of its own, built and activated.
    FriendTab& friendTab(LeaderboardTabKind kind, std::vector<FriendStruct> list) {
        // The shared state is made once for a test, so a second tab works on the same geometry,
        // ranks and friends as the first.
        if (!shared_) {
            shared_ = std::make_unique<LeaderboardShared>(
                *scene_, scene_->services(),
                LeaderboardGeometry{scene_->width(), scene_->height()});
            shared_->ranks = rankTable(scene_->services().texts);
            // Sharing follows the platform, so a test that needs the share buttons has to boot an
            // iOS device.
            shared_->sharing = scene_->services().device.platform() == Platform::ios;
        }
        // This replaces the list for every tab made so far, while the rows of an earlier tab stay
        // as they were built. The list came in by value, so a caller may pass the shared one
        // itself.
        shared_->friends = std::move(list);
        FriendTab& tab = scene_->pagesLayer().add<FriendTab>(*shared_, kind);
        // Activating builds the rows and sorts the shared list in place, so a test can read both
        // as soon as this returns.
        tab.activate();
        tabs_.push_back(&tab);
        return tab;
    }
    double row() const { return shared_->geometry.row(); }

    // Sends one phase of a touch and lets a frame pass, so that whatever it sets off is done
    // before the next phase. The fixed id makes successive calls one and the same finger.
    void touch(TouchEvent::Phase phase, Vec2 at) {
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = phase, .position = at, .id = 7});
        runFor(FRAME_TIME);
    }
    // The finger stops halfway on its way, so the list sees a movement in two parts and not a
    // single jump.
    void drag(Vec2 from, Vec2 to) {
        touch(TouchEvent::Phase::began, from);
        touch(TouchEvent::Phase::moved, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        touch(TouchEvent::Phase::moved, to);
        touch(TouchEvent::Phase::ended, to);
    }

    // A friend's picture is named by its file alone and looked for in this folder, so the name
    // given here has to match the one in the entry.
    void writeTemporary(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(root() / "tmp");
        std::ofstream(root() / "tmp" / name, std::ios::binary) << bytes;
    }
    // The bytes are those of a PNG, and a test stores them under a .jpg name: whether a picture
    // loads depends on its content, not on its ending.
    std::string pictureBytes() {
        std::ifstream in(std::filesystem::path(WOBBLETREK_RESOURCES) / "Icon.png",
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::unique_ptr<StandInScene> scene_;
    std::unique_ptr<LeaderboardShared> shared_;
    // Not owned: the tabs live in the scene's pages layer, and these pointers must be dropped
    // before it goes.
    std::vector<FriendTab*> tabs_;
};

TEST_F(LeaderboardTest, AFriendTabSortsItsListAndCentresThePlayersRow) {
    boot();
    std::vector<FriendStruct> list;
    // The scores rise from 100 to 2000, the reverse of what the tab shows, so a tab that forgot to
    // sort would fail.
    for (int k = 1; k <= 20; ++k)
        list.push_back(pal(std::to_string(k), k * 100, k));
    list.push_back(you(1050, 0));
    FriendTab& scores = friendTab(LeaderboardTabKind::scores, list);
    ASSERT_EQ(scores.rows().size(), 21u);
    // 2000 down to 1100, then the player, tenth of twenty-one rows high.
    EXPECT_EQ(shared_->friends[10].id, "-1");
    EXPECT_TRUE(scores.rows()[10]->isPlayer());
    EXPECT_TRUE(scores.canScroll());
    const double room = scores.room();
    // Ten rows and half of its own lie above the player's centre. That centre goes to the middle
    // of the room, and the list is long enough on both sides for neither bound to step in.
    EXPECT_DOUBLE_EQ(*scores.playerY, room / 2 - 10.5 * row());
    EXPECT_DOUBLE_EQ(scores.scrollable()->getY(), *scores.playerY);

    // The ranks tab sorts the same list by rank points: the player, with none, comes last.
    FriendTab& ranks = friendTab(LeaderboardTabKind::ranks, shared_->friends);
    EXPECT_TRUE(ranks.rows().back()->isPlayer());
    // Centring the last of 21 rows would leave empty room under it, so the list rests with its
    // bottom at the bottom of the room.
    EXPECT_DOUBLE_EQ(*ranks.playerY, room - 21 * row());
}

TEST_F(LeaderboardTest, OnlyTheRowsInTheRoomAreDrawnWhereverTheListIsDragged) {
    boot();
    std::vector<FriendStruct> list;
    // Rank points run from 1 to 20, so the player with 0 comes last of the 501 rows and the tab
    // opens at the very end of the list.
    for (int k = 1; k <= 500; ++k)
        list.push_back(pal(std::to_string(k), k, k % 20 + 1));
    list.push_back(you(250, 0));
    FriendTab& tab = friendTab(LeaderboardTabKind::ranks, list);
    // Collects the indexes of the rows switched on for drawing, read anew at every call, so it can
    // be used again after a scroll.
    const auto drawn = [&] {
        std::vector<int> shown;
        for (std::size_t k = 0; k < tab.rows().size(); ++k)
            if (tab.rows()[k]->getVisibility())
                shown.push_back(int(k));
        return shown;
    };
    // 3.75 rows fill the room: four or five rows around the player's, none far off.
    std::vector<int> shown = drawn();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_LE(shown.size(), 5u);
    const auto player = std::ranges::find_if(tab.rows(), &FriendRow::isPlayer) - tab.rows().begin();
    EXPECT_LE(shown.front(), player);
    EXPECT_GE(shown.back(), player);

    // Dragged down as far as it goes, the list shows its first rows, and only them.
    tab.scrollTo(tab.range().clamp(1e9));
    shown = drawn();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_LE(shown.back(), 4);
    tab.scrollTo(tab.range().clamp(-1e9));
    EXPECT_EQ(drawn().back(), int(tab.rows().size()) - 1);
}

TEST_F(LeaderboardTest, AShortListStaysAtTheTopAndARebuildThatShrinksItStopsScrolling) {
    boot();
    FriendTab& tab = friendTab(LeaderboardTabKind::ranks, {you(0, 0)});
    ASSERT_EQ(tab.rows().size(), 1u);
    EXPECT_DOUBLE_EQ(*tab.playerY, 0);
    EXPECT_FALSE(tab.canScroll());

    // Twelve copies share one id, and each still gets a row: the rows go by place in the list, not
    // by id.
    std::vector<FriendStruct> many(12, pal("x", 10, 1));
    many.push_back(you(0, 0));
    shared_->friends = many;
    // A rebuild replaces the rows instead of adding to them, so the count goes from 1 to 13 and
    // later back to 1.
    tab.populate();
    EXPECT_EQ(tab.rows().size(), 13u);
    EXPECT_TRUE(tab.canScroll());
    // Back to the player alone: the list can no longer be dragged down to its lower bound.
    shared_->friends = {you(0, 0)};
    tab.populate();
    EXPECT_EQ(tab.rows().size(), 1u);
    EXPECT_FALSE(tab.canScroll());
}

TEST_F(LeaderboardTest, APictureThatDoesNotDecodeIsNoPictureAndOddNamesFitTheRow) {
    Services& s = boot();
    writeTemporary("fbfriend_1.jpg", pictureBytes());
    // The file exists and can be read, but it holds a web page, as a failed download may leave
    // behind. The row must then do without a picture.
    writeTemporary("fbfriend_2.jpg", "<html>not found</html>");
    FriendStruct good = pal("1", 300, 3);
    good.picture = "fbfriend_1.jpg";
    FriendStruct broken = pal("2", 200, 2);
    broken.picture = "fbfriend_2.jpg";
    // Too long and broken over two lines, so this name needs both repairs of rowName() before it
    // fits.
    broken.name = "Wolfeschlegelsteinhausenbergerdorff Maximilian Junior\nthe Third";
    FriendStruct far = pal("3", 100, 1);
    far.name = "山田 太郎 Дмитрий";
    FriendTab& tab = friendTab(LeaderboardTabKind::ranks, {good, broken, far, you(0, 0)});
    ASSERT_EQ(tab.rows().size(), 4u);
    EXPECT_NE(tab.rows()[0]->picture(), nullptr);
    EXPECT_EQ(tab.rows()[1]->picture(), nullptr);
    EXPECT_EQ(tab.rows()[1]->shownName(), rowName(broken.name));
    EXPECT_EQ(tab.rows()[1]->shownName().find('\n'), std::string::npos);
    // The player without a picture shows the game's icon.
    EXPECT_NE(tab.rows()[3]->picture(), nullptr);
    // Every row's words stay within the screen and their own row.
    const double w = s.engine.display().contentWidth();
    for (const FriendRow* shown : tab.rows()) {
        const Box box = shown->contentBounds();
        EXPECT_LE(box.right(), w + 0.5);
        EXPECT_LE(box.height, row() + 1);
    }
}

TEST_F(LeaderboardTest, OnlyThePlayersRowSharesAndADragThatStartsOnItsButtonDoesNotScroll) {
    Services& s = boot(DeviceKind::ios);
    // The friends all have 500 and the player 70, so the player's row is the last and the list
    // rests at its lower bound.
    std::vector<FriendStruct> list(10, pal("x", 500, 40, 3));
    list.push_back(you(70, 35));
    FriendTab& tab = friendTab(LeaderboardTabKind::scores, list);
    for (const FriendRow* row : tab.rows())
        EXPECT_EQ(row->facebookButton() != nullptr, row->isPlayer());
    FriendRow& player = *tab.rows().back();
    ASSERT_NE(player.twitterButton(), nullptr);
    // No page runs its entrance in this test, so the buttons are switched on by hand.
    scene_->buttons().enable();

    const double before = tab.scrollable()->getY();
    const Vec2 at = player.twitterButton()->contentBounds().center();
    touch(TouchEvent::Phase::began, at);
    // The finger moves down, the way a list at its lower bound can still go, so a scroll would
    // show in the position. It stays on the button, so the release counts as a press.
    touch(TouchEvent::Phase::moved, {at.x, at.y + 1});
    touch(TouchEvent::Phase::ended, {at.x, at.y + 1});
    EXPECT_DOUBLE_EQ(tab.scrollable()->getY(), before);
    // A desktop has no share sheet, and says so.
    const auto alert = s.engine.alerts().open();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Twitter");

    // A rank is posted by its name.
    const std::string post = s.social.getLeaderboardPayload(
        "facebook",
        {.type = "leaderboard", .rank = 3, .rankName = rankEntry(shared_->ranks, 3).name});
    EXPECT_NE(post.find(rankEntry(shared_->ranks, 3).name), std::string::npos) << post;
}

TEST_F(LeaderboardTest, ThePageSlidesInBuildsTheScoresTabAndLeavesByItsCloseButton) {
    Services& s = boot();
    LeaderboardPage page(*scene_);
    // The panel waits one screen height down, just out of sight, until enterPage() starts the
    // slide.
    EXPECT_EQ(page.panel().getY(), s.engine.display().contentHeight());
    page.enterPage();
    EXPECT_EQ(scene_->currentPage(), PageId::leaderboard);
    // The rows wait for the end of the slide-in.
    EXPECT_FALSE(page.tab(LeaderboardTabKind::scores).populated());
    runFor(LeaderboardPage::ENTER_TIME + 100);
    EXPECT_TRUE(scene_->buttons().isEnabled());
    auto& scores = dynamic_cast<FriendTab&>(page.tab(LeaderboardTabKind::scores));
    ASSERT_TRUE(scores.populated());
    // No friends: the player's row alone, at the top, and nothing scrolls.
    ASSERT_EQ(scores.rows().size(), 1u);
    EXPECT_TRUE(scores.rows()[0]->isPlayer());
    EXPECT_DOUBLE_EQ(scores.scrollable()->getY(), 0);
    const double middle = page.scrollArea().contentBounds().center().y;
    // An upward drag of 100 would move a long list, but a single row fits the room and both its
    // bounds are 0.
    drag({100, middle}, {100, middle - 100});
    EXPECT_DOUBLE_EQ(scores.scrollable()->getY(), 0);

    // Another tab is built when chosen; choosing it again changes nothing.
    page.setTab("achievements");
    EXPECT_TRUE(page.tab(LeaderboardTabKind::achievements).activated());
    EXPECT_FALSE(scores.activated());
    EXPECT_FALSE(scores.getVisibility());
    // Kept to compare addresses: a rebuild on the second choice would put another group in its
    // place.
    Group* grid = page.tab(LeaderboardTabKind::achievements).scrollable();
    page.setTab("achievements");
    EXPECT_EQ(page.tab(LeaderboardTabKind::achievements).scrollable(), grid);
    page.setTab("no such tab");
    EXPECT_EQ(page.currentTab(), LeaderboardTabKind::achievements);

    // The back key keeps the rows; the close button drops them and goes to the title.
    EXPECT_EQ(page.back().target, "app.pages.menu");
    EXPECT_TRUE(page.tab(LeaderboardTabKind::achievements).populated());
    page.closeButton().release();
    EXPECT_EQ(scene_->asked, (std::vector<std::string>{"app.pages.menu"}));
    for (auto kind :
         {LeaderboardTabKind::scores, LeaderboardTabKind::ranks, LeaderboardTabKind::achievements})
        EXPECT_FALSE(page.tab(kind).populated());

    // The page stops reacting at once, but the target is handed to the scene when the slide-out
    // has ended.
    page.exitPage("app.pages.menu");
    EXPECT_FALSE(page.isEnabled());
    runFor(LeaderboardPage::EXIT_TIME + 100);
    EXPECT_EQ(scene_->handed, (std::vector<std::string>{"app.pages.menu"}));
    EXPECT_EQ(page.panel().getTransparency(), 0);

    // Every visit opens on the scores, rebuilt at the end of the slide-in.
    page.enterPage();
    EXPECT_FALSE(scores.populated());
    runFor(LeaderboardPage::ENTER_TIME + 100);
    EXPECT_EQ(page.currentTab(), LeaderboardTabKind::scores);
    EXPECT_TRUE(scores.populated());
    EXPECT_FALSE(page.tab(LeaderboardTabKind::achievements).populated());
    page.dispose();
}

TEST_F(LeaderboardTest, TheAchievementsGridShowsWhatThePlayerCanSee) {
    Services& s = boot();
    // This is a copy taken before the updates below, so its percentages go stale. The test reads
    // just the names, points and hidden flags from it, and the iterators point into it.
    std::map<std::string, AchievementRecord> all = s.achievements.getAllAchievements();
    const auto hidden =
        std::ranges::find_if(all, [](const auto& item) { return item.second.isHidden; });
    ASSERT_NE(hidden, all.end());
    const auto open =
        std::ranges::find_if(all, [](const auto& item) { return !item.second.isHidden; });
    const std::string halfway = open->first;
    s.achievements.updateAchievement(halfway, 55.5);
    // The search starts after the first visible record, so the finished achievement is another one
    // than the halfway one.
    const auto done = std::ranges::find_if(std::next(open), all.end(),
                                           [](const auto& item) { return !item.second.isHidden; });
    s.achievements.updateAchievement(done->first, 100);

    LeaderboardPage page(*scene_);
    page.enterPage();
    runFor(LeaderboardPage::ENTER_TIME + 100);
    page.setTab("achievements");
    auto& tab = dynamic_cast<AchievementsTab&>(page.tab(LeaderboardTabKind::achievements));
    ASSERT_TRUE(tab.populated());
    const auto visible = static_cast<std::size_t>(
        std::ranges::count_if(all, [](const auto& item) { return !item.second.isHidden; }));
    EXPECT_EQ(tab.cells().size(), visible);
    EXPECT_LT(tab.cells().size(), all.size());
    for (const AchievementCell* cell : tab.cells()) {
        EXPECT_NE(cell->identifier(), hidden->first);
        if (cell->identifier() == done->first) {
            // A finished achievement shows no percentage.
            EXPECT_EQ(cell->progress(), nullptr);
        }
    }
    const auto half = std::ranges::find(tab.cells(), halfway, &AchievementCell::identifier);
    ASSERT_NE(half, tab.cells().end());
    ASSERT_NE((*half)->progress(), nullptr);
    EXPECT_EQ((*half)->progress()->getText(), "56%");
    // At 55.5 percent, 44.5 percent of the icon is still covered, so the mask sits that share of
    // the width to the left.
    EXPECT_NEAR((*half)->icon().getMaskPosition().x, -(*half)->icon().getWidth() * 0.445, 1e-9);

    // The bar holds the share of the points earned, hidden achievements counted.
    int points = 0;
    for (const auto& [identifier, record] : all)
        points += record.points;
    // The finished achievement alone has earned its points; the halfway one adds nothing to the
    // bar, however far it has come.
    EXPECT_NEAR(tab.summary()->bar().getWidth(),
                s.engine.display().contentWidth() * done->second.points / points, 1e-9);

    // A drag stops with the last row at the screen's bottom, the first right under the summary.
    const double middle = page.scrollArea().contentBounds().center().y;
    // 5000 is far more than the grid can travel, so both drags end at a bound: first the bottom,
    // then the start under the summary.
    drag({50, middle}, {50, middle - 5000});
    EXPECT_NEAR(tab.scrollable()->contentBounds().bottom(), s.engine.display().contentHeight(),
                1.0);
    drag({50, middle}, {50, middle + 5000});
    EXPECT_DOUBLE_EQ(tab.scrollable()->getY(), tab.scrollDistance());
    page.dispose();
}

} // namespace
} // namespace wobbletrek::menu
