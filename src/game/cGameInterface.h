// cGameInterface: the in-game interface, a full-screen widget over the world that owns the HUD's
// widgets: the bottom bar with the shop label, money counter and coin gauge, the clock panel, the
// power-up slots, the queen's hint box, the order icons, the tooltips, the letterbox with its skip
// button, the start button and the fade panel. The world is its event handler, so a press on the
// bare field reaches the world; its own buttons and slots report to the interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/cRandom.h"
#include "base/cString.h"
#include "game/PowerUps.h"
#include "gui/cEventHandler.h"
#include "gui/cInterfaceObject.h"

class cBody;
class cButton;
class cGameWorld;
class cLevel;
class cProfile;
class cSprite;
class cText;
class ceFlower;
class ceTextHolder;
class ciImagePanel;

class cGameInterface : public cInterfaceObject, public cEventHandler {
public:
    enum Mode {
        MODE_HIDDEN = 0,
        MODE_START = 1,
        MODE_START2 = 2,
        MODE_PLAY = 3,
        MODE_MENUS = 4,
        MODE_RESULT = 5,
        MODE_SHOP = 7
    };
    static constexpr int ORDER_KEY = 10;
    static constexpr int TOOLTIP_ROWS = 6;
    static constexpr int COINS = 20;
    static constexpr int PIECES = POWERUP_PICKUPS * POWERUP_SLOTS;
    static constexpr int PORTRAITS = 32;
    static constexpr int FIRST_TROPHY_PORTRAIT = 8;
    static constexpr int ORDER_ICONS = 3;
    static constexpr float ORDER_ICON_Y = 224.0f;    // the order icons' row; their shadows 4 lower
    static constexpr float COIN_PAUSE = 0.3f;        // seconds between two coins
    static constexpr float DETAIL_WAIT = 0.7f;       // seconds before a seed box shows its counts
    static constexpr float TOOLTIP_FADE_OUT = 0.3f;  // seconds
    static constexpr float TOOLTIP_FLOOR = 1136.0f;  // a tooltip ends above this, and above the bar
    // The queen's speech bubble above the bar in the shop: its picture's shadow ends 447 units under
    // its place, here at the start button's top edge, so that the bubble is whole on the screen and
    // its text clear of the button.
    static constexpr float SHOP_TALK_Y = -432.0f;
    // The bar's place while it shows, in the shop and in play.
    static constexpr float BAR_SHOWN_Y = 1075.0f;
    // The bubble's place over the bar in play: its picture, 448 units high, ends at the screen's
    // bottom edge, its top level with the queen's frame beside it (at the bar's -128 it ran 195
    // units below the screen).
    static constexpr float TALK_HEIGHT = 448.0f;
    static constexpr float TALK_WIDTH = 960.0f;
    // Its right edge, where the tail meets the queen's frame, W - 384 in every place.
    static constexpr float TALK_RIGHT = 384.0f;
    // The bubble's share of its size in the shop, kept at the start button's top and the queen's
    // frame: the field's front beds, which the player buys for, show above it at every shape.
    static constexpr float SHOP_TALK_SCALE = 0.65f;
    static constexpr float PLAY_TALK_Y = 1200.0f - TALK_HEIGHT - BAR_SHOWN_Y;
    // The shop label's place in the bar: its letters, 96 high, end inside the screen's bottom edge.
    static constexpr float SHOP_LABEL_Y = 32.0f;

    explicit cGameInterface(cGameWorld* owner);
    ~cGameInterface() override;  // back to mode 0, out of the interface layer

    void Update(float dt, float modelDt) override;
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override;

    // Nothing when the interface already is in that mode.
    void SetMode(int m);
    int GetMode() const { return mode.load(); }
    void Hide() { SetMode(MODE_HIDDEN); }
    // Exactly 0 seconds sets the colour at once.
    void Fade(uint32_t colour, float seconds);
    // Nothing when the bars already are in that state.
    void SetLetterbox(bool on, bool immediate);
    bool IsLetterboxOn() const { return letterboxOn; }
    bool IsLevelWon() const { return levelWon; }
    void SetHintText(int portrait, const cString& textId) {
        pendingPortrait = portrait;
        pendingHintId = textId;
        latestKept = false;
    }
    // A line the player must read (the level's talk, its tutorial's boxes): no later hint cuts it
    // short, and lines said while one shows wait behind it in order, each shown its time, ahead of
    // the one hint queued by SetHintText. Up to KEPT_LINES wait; a line past them replaces the last.
    void SayHintText(int portrait, const cString& textId);
    static constexpr int KEPT_LINES = 4;
    // Seconds a line of the hint box needs to stand fully up to be read, as long as the day's end
    // banners hold.
    static constexpr float LINE_READ_TIME = 5.0f;
    struct cHintLine {
        int portrait;
        cString textId;
    };
    // The lines said with SayHintText not yet read whole: the one showing, then those waiting.
    std::vector<cHintLine> UnreadLines() const;
    // The hint asked for last: the queued one, else the one the box holds.
    const cString& GetLatestHintId() const;
    int GetLatestPortrait() const;
    bool IsHintBoxBusy() const;
    // The field's texts kept clear of the bars and frames for the view the world has just taken: the
    // world draws before the interface's own update, which would otherwise place them a frame late.
    void PlaceWorldTexts();
    // Flower species 0-7 of a new order, -1 for none.
    void UpdateOrderDisplay(int kind0, int kind1, int kind2);

    // The portrait's picture: 0-7 the queen's moods and the pests, 8-31 the trophies.
    static cString PortraitImage(int index);
    static bool IsTrophyPortrait(int index) { return index >= FIRST_TROPHY_PORTRAIT && index < PORTRAITS; }
    // The text the hint box shows for the portrait and text id.
    static cString HintText(int portrait, const cString& textId);
    // "M:SS" of whole seconds.
    static cString ClockText(int32_t seconds);
    // "M:SS.CC" of a time in hundredths of a second.
    static cString ChallengeTimeText(int32_t hundredths);
    // The game's flower species of that index; null when there is none (any index is safe).
    static ceFlower* Species(int index);

    int nextMode;         // the follow-up
    float nextModeDelay;  // seconds; 0 no follow-up
    float runTime;        // seconds of all frames seen
    float displayedMoney;
    float hoverTime;  // seconds
    int coinCount;    // 0-20
    int lastClock;    // whole seconds
    float coinTimer;  // seconds

    ciImagePanel* tooltipBacking;
    cText* tooltipCounts[TOOLTIP_ROWS];
    ciImagePanel* tooltipIcons[TOOLTIP_ROWS];
    ciImagePanel* carriedSeedIcon;
    ciImagePanel* fadePanel;
    ciImagePanel* letterboxTop;
    ciImagePanel* letterboxBottom;
    cButton* skipButton;
    ciImagePanel* bottomBar;
    ciImagePanel* coinIcon;
    ciImagePanel* coinGauge;
    ciImagePanel* coins[COINS];
    ciImagePanel* coinGaugeTop;
    cText* expertLabel;
    ciImagePanel* goalArrow;
    cText* goalLabel;
    ciImagePanel* coinLight;
    ciImagePanel* powerUpBox[POWERUP_SLOTS];
    ciImagePanel* powerUpGlow[POWERUP_SLOTS];
    ciImagePanel* powerUpSlot[POWERUP_SLOTS];
    cSprite* powerUpPiece[PIECES];  // in their slot's models
    ciImagePanel* queenTextPanel;
    cText* queenText;
    ciImagePanel* queenFrame;
    ciImagePanel* queenLight;
    ciImagePanel* portraits[PORTRAITS];
    ciImagePanel* clockPanel;
    cText* clockText;
    cText* shopLabelShadow;
    cText* shopLabel;
    cText* moneyShadow;
    cText* moneyText;
    cButton* startButton;
    cText* tooltipTitle;
    cText* tooltipText;
    ciImagePanel* orderIconShadow[ORDER_ICONS];
    ciImagePanel* orderIcon[ORDER_ICONS];

    float goalLabelTimer;     // seconds
    float tooltipClearTimer;  // seconds
    float pieceStart[PIECES][3];
    float pieceProgress[PIECES];  // 0-1
    int hintPortrait;             // -1 none
    int pendingPortrait;          // -1 none
    cString hintTextId;
    cString pendingHintId;  // "" nothing queued
    int hintState;          // 0 closed, 1 opening, 2 showing, 3 switching, 4 switched, 5 closing
    float hintTimer;        // seconds
    float hintUpTime;       // seconds the line shown has stood fully up (state 2), counted once a frame
    bool clockShown;
    bool tooltipHasCounts;
    int trophyValues[8];  // -1 not yet known
    cRandom random;
    bool letterboxOn;
    bool levelWon;
    float orderIconTimer;  // seconds

    int orderKinds[ORDER_ICONS];   // the last order display's arguments
    int slotTypes[POWERUP_SLOTS];  // the power-up type each slot's pictures show; -1 none yet

    bool hintArtHeld[PORTRAITS + 2];  // the portraits', the light's and the text panel's storage kept

    std::vector<cHintLine> keptLines;  // said with SayHintText, waiting in order
    bool hintKept;                     // the hint shown was said with SayHintText
    bool latestKept;                   // the hint asked for last was

    // A rectangle of the screen in interface units.
    using cFrame = cRect;
    // The bars and frames of the HUD that draw more than half opaque, as they stand now, and the
    // menus' pause page while it shows.
    std::vector<cFrame> Frames() const;
    // Where the text of a hint arrow in the world shows, with its shift; false when it does not.
    bool HintTextRect(const ceTextHolder& hint, cFrame& rect) const;
    // The order icons and their shadows while they show in their row (not once they fly off to
    // the meter, fading: a text does not dodge them on their way).
    std::vector<cFrame> OrderIconAreas() const;
    // The hover card's backing, which covers its texts and icons, while it shows.
    bool HoverCardRect(cFrame& rect) const;
    // The queen's bubble as it draws (its body and tail, not the clear margin of its picture) while
    // her line shows more than half opaque.
    bool TalkRect(cFrame& rect) const;
    // Where a text's lines show, in the world or on the screen, with its shift; false when it does
    // not show (or, on the screen, before its lines were first measured).
    bool PopUpRect(const ceTextHolder& holder, cFrame& rect) const;

private:
    // The constructor's steps, one a HUD part, in the order they draw.
    void BuildTooltipRows();
    void BuildCarriedSeedAndFade();
    void BuildLetterbox();
    void BuildBottomBar();
    void BuildPowerUpSlots();
    void BuildHintBox();
    void BuildClock();
    void BuildMoney();
    void BuildTooltipTexts();
    void BuildOrderIcons();
    // The bars and frames, with the pause page while it shows or without it, and with the
    // cut-scene's letterbox or without it.
    std::vector<cFrame> HudFrames(bool withPausePage, bool withLetterbox = true) const;
    // A text in the world that would fall under a bar or frame is shifted on the screen, by the
    // shortest way, until it is clear; a hint arrow keeps pointing where the hint is. A pop-up also
    // keeps clear of the honey meter and of the texts that came before it.
    void KeepWorldTextsClear();
    // The pop-ups (every text but the hint arrows) hidden while the pause page shows; an on-screen
    // one that would fall on the order icons moved clear of them by the shortest way.
    void KeepPopUpsClear();
    void FollowUp(int m, float seconds) {
        nextMode = m;
        nextModeDelay = seconds;
    }
    void EnterPlay();
    void EnterShop();
    void ShowShopTalk();  // the queen's frame in for a line said in the shop
    // The bubble and its text at that share of their size (1 in play).
    void SizeTalk(float scale);
    void LoadPowerUpTextures();
    void HideBar();      // the bar, gauge and queen frame away, the hint text faded out
    void HideHud();      // the bar as HideBar, and the shop label away
    void ShowPlayBar();  // the bar, gauge and queen frame in for play
    // The per-frame steps that need a world, a level and a profile.
    void HoldClosingLevel(cLevel* level);
    // At the day's end a trophy won is announced in the hint box: the results wait, and the line stays
    // up, until it has stood fully up for LINE_READ_TIME.
    void HoldForTrophyLine(float dt);
    bool TrophyLineUnread() const;
    bool TrophyLineShowing() const {
        return IsTrophyPortrait(hintPortrait) && hintTextId.GetLength() > 0 && hintState >= 1 &&
               hintState <= 4;
    }
    void BlinkStartButton(const cInterfaceObject* hovered);
    void WatchTrophies(cLevel* level, cProfile* profile);
    void UpdateClock(cLevel* level, int32_t day, bool challenge);
    void WarnOrEndDay(cLevel* level, cProfile* profile, int32_t day, bool challenge);
    void UpdateGoalLabels(cLevel* level, float dt, float px, float py);
    void UpdatePowerUpSlot(int k, cLevel* level, const cInterfaceObject* hovered, float dt, float px,
                           float py);
    void UpdateMoney(cLevel* level, cProfile* profile, float dt, int32_t day, bool challenge);
    void AnnounceCrossing(const char* textId, float y1, float y2, uint32_t top);
    void UpdateCoins(cLevel* level, float dt);
    void UpdateCarriedSeed(float px, float py);
    // The end of a level: the day ran out, or a challenge reached its goal.
    void EndDay(cLevel* level, cProfile* profile);
    void CompleteChallenge(cLevel* level, cProfile* profile);
    // Tooltips
    void UpdateTooltips(const cInterfaceObject* hovered, float dt, float px, float py);
    void BuildOwnTooltip(cBody* entity);
    void BuildJarTooltip(cBody* entity, cString& title, cString& text);
    void BuildItemTooltip(cBody* entity, cString& title, cString& text);
    void FadeOutRows();
    void FadeOutTooltip();
    void LayOutTooltip(float px, float py);

    ceTextHolder* FloatingText(int style, float appear, float hold, float fade, float x, float y,
                               const cString& shown, float size, uint32_t top, uint32_t bottom);
    static void PlayEffect(const char* name, float volume = 1.0f);
    void StepHintBox(float dt);
    // The next hint to show: the first kept line waiting, else the one queued; taking it empties
    // its place.
    bool IsHintQueued() const { return !keptLines.empty() || pendingHintId.GetLength() > 0; }
    // The hint asked for last is the last kept line waiting.
    bool LatestIsKept() const;
    int NextPortrait() const { return keptLines.empty() ? pendingPortrait : keptLines.front().portrait; }
    void TakeNextHint();
    void EmptyHintBox();
    void FadeOutPortrait(int index, float seconds);
    void WobblePortrait();
    // The hint box's pictures (portraits, light, text panel) are shown one at a time now and then:
    // each gives its storage up once it is clear and no fade runs, and is read back from its file
    // as a fade starts to show it, so play holds only the one on screen.
    void StoreHintArt();
    int SlotOf(const cInterfaceObject* sender) const;

    cGameWorld* world;  // the owner; not owned
    int width;          // W: interface units across, taken once
    std::atomic<int> mode;
};
