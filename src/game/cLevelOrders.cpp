// cLevel: the honey orders: the order sets, drawing an order from them, its time-out and its bonuses.
#include "game/cLevel.h"

#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "entities/ceJar.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"

namespace {

// Runs the honey orders of a level as a cycle of wait, order and next wait. AddOrder fills the
// order sets, and UpdateOrders steps the cycle: while orderTimer is non-zero it counts down the
// wait, then NewOrder draws a weighted record and calls the jars, and RunOrder counts orderTimeOut
// down until the jars are full or the time is up. Zero in either timer means that phase is not
// running, so both are set back to exactly 0 when they end.
constexpr float ORDER_EXTRA = 8.0f;     // seconds an order gets beyond its record's time
constexpr float ORDER_WARNING = 30.0f;  // seconds left when the warning comes
constexpr float LAST_ORDER = 30.0f;     // a normal level starts no order with this little left

}  // namespace

bool cLevel::CheckSetIndex(int set, const char* what) const {
    if (set >= 0 && set <= MAX_ORDER_SET) {
        return true;
    }
    Log(cString("Cannot use order set ") + cString(set, 1) + " in '" + what + "'. Sets run from 0 to " +
            cString(MAX_ORDER_SET, 1) + ".",
        LOG_REFUSED);
    return false;
}

// Set must be 0 or higher: a negative index skips the loop and would then index before the array.
// Gaps are filled with empty sets so that the position stays the set number; set 3 in an empty
// list creates sets 0 to 3.
void cLevel::AddOrder(int set, const cOrder& order) {
    while (orderSets.GetCount() <= set) {
        orderSets.Add(NEW cOrderSet());
    }
    // The set owns and later deletes its records, so it gets its own copy and the caller's order
    // may be a temporary.
    cOrder* record = NEW cOrder(order);
    orderSets[set]->orders.Add(record);
}

// The bonus shrinks in proportion to the time left: 100 money with 17 of 68 seconds left gives 25.
// Without a running order the maximum is 0, which has to be caught before the division.
int cLevel::GetTimeBonus() const {
    if (orderTimeOutMax == 0.0f) {
        return 0;
    }
    return TruncateToInt(static_cast<float>(timeBonus) * orderTimeOut / orderTimeOutMax);
}

void cLevel::UpdateOrders(float dt) {
    if (orderTimer != 0.0f) {
        orderTimer -= dt;
        if (orderTimer > 0.0f) {
            return;
        }
        orderTimer = 0.0f;
        if (IsChallenge() || levelClock > LAST_ORDER) {
            NewOrder();
        }
    }
    // An order drawn just above is stepped in this same frame too.
    if (orderTimeOut != 0.0f) {
        RunOrder(dt);
    }
    // Reached after an order ended, and also when none was started because the level is nearly
    // over or no record has weight; a new wait is then drawn and the attempt repeats. A maximum of
    // 0 draws no wait.
    if (orderTimeOut == 0.0f && orderWaitMax != 0.0f) {
        orderTimer = orderWaitMin + (orderWaitMax - orderWaitMin) * Random();
    }
}

// A record's chance is its set's percentage times its own weight. With records 1 and 3 in a set at
// 100 and a record 4 in a set at 50, the total is 1 + 3 + 2 = 6; a random 0.5 gives x = 3, and the
// running sums 1, 4 pick the second record.
void cLevel::NewOrder() {
    float total = 0.0f;
    for (int s = 0; s < orderSets.GetCount(); ++s) {
        for (int r = 0; r < orderSets[s]->orders.GetCount(); ++r) {
            total += orderSets[s]->weight / 100.0f * orderSets[s]->orders[r]->weight;
        }
    }
    // Written as a negation so that a NaN total is refused as well.
    if (!(total > 0.0f)) {
        return;
    }
    const float x = Random() * total;
    const cOrder* chosen = nullptr;
    const cOrder* lastPositive = nullptr;
    float sum = 0.0f;
    for (int s = 0; s < orderSets.GetCount() && !chosen; ++s) {
        for (int r = 0; r < orderSets[s]->orders.GetCount(); ++r) {
            const float w = orderSets[s]->weight / 100.0f * orderSets[s]->orders[r]->weight;
            if (w > 0.0f) {
                lastPositive = orderSets[s]->orders[r];
            }
            sum += w;
            // Strictly greater, so that a record of weight 0 is not picked when x is 0.
            if (sum > x) {
                chosen = orderSets[s]->orders[r];
                break;
            }
        }
    }
    // Float sums can fall short of x: the walk then ends on the last record that can be drawn.
    if (!chosen) {
        chosen = lastPositive;
    }
    if (!chosen) {
        return;
    }

    orderTimeOut = orderTimeOutMax = chosen->time + ORDER_EXTRA;
    // Outside a challenge the order must end at least 5 seconds before the level does: with 32
    // seconds on the clock, a record of 60 gets 27 instead of 68.
    if (!IsChallenge() && levelClock - 5.0f < orderTimeOut) {
        orderTimeOut = orderTimeOutMax = levelClock - 5.0f;
    }
    cGameWorld* world = CurrentWorld();
    int jarsSetUp = 0;
    for (int i = 0; i < 3 && world; ++i) {
        ceJar* jar = world->GetJar(i);
        if (chosen->kinds[i] >= 0 && jar) {
            jar->Setup(i, chosen->kinds[i]);
            jar->state = ceJar::STATE_CALLED;
            ++jarsSetUp;
        }
    }
    orderBonus = chosen->orderBonus;
    timeBonus = chosen->timeBonus;
    ShowText(false, 2, 4.0f, 2.0f, cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, 128.0f, 0.0f),
             LangText(jarsSetUp > 1 ? "GUI_MAKEMORE" : "GUI_MAKE"), 64.0f, BANNER_TOP, BANNER_BOTTOM,
             cVector());
    if (cGameInterface* hud = Hud()) {
        hud->UpdateOrderDisplay(chosen->kinds[0], chosen->kinds[1], chosen->kinds[2]);
    }
    cVector p;
    if (MeterPoint(p)) {
        FlashExplosionLight(p, 0, 0xFFFFFFFFu, 3.0f, 15.0f, 1.5f);
        ShowText(true, 2, 4.0f, 1.0f, p + cVector(-12.0f, 0.0f, 6.0f), LangText("GUI_NEWORDER"), 2.5f,
                 0xCF00FF00u, 0xFFFFFF40u, cVector(0.0f, 0.0f, -1.0f));
    }
    SetProp("Stat_AllOrders", Prop("Stat_AllOrders") + 1.0f);
    PlaySound("sfx/event_neworder", 1.0f, 1.0f);
}

void cLevel::RunOrder(float dt) {
    const float before = orderTimeOut;
    orderTimeOut -= dt;
    cVector p;
    const bool meter = MeterPoint(p);

    // Comparing the time before and after the step fires the warning once, in the frame that
    // crosses the mark. An order that starts with 30 seconds or less gets none.
    if (before > ORDER_WARNING && orderTimeOut <= ORDER_WARNING) {
        if (meter) {
            FlashExplosionLight(p - cVector(3.0f, 0.0f, 0.0f), 1, 0xFFFF8000u, 3.0f, 15.0f, 1.0f);
            ShowText(true, 2, 3.0f, 1.0f, p, LangText("GUI_30SECLEFT"), 2.5f, 0xCFFFC080u, 0xFFC08000u,
                     cVector(0.0f, 0.0f, -0.5f));
        }
        PlaySound("sfx/event_warning", 1.0f, 1.0f);
    }

    cGameWorld* world = CurrentWorld();
    // Time-out is tested before the jars, so jars filled in the very frame the time runs out earn
    // nothing.
    if (orderTimeOut <= 0.0f) {
        if (meter) {
            FlashExplosionLight(p - cVector(3.0f, 0.0f, 0.0f), 1, 0xFFFF0000u, 6.0f, 15.0f, 1.5f);
            ShowText(true, 2, 3.0f, 1.0f, p, LangText("GUI_TIMESUP"), 2.5f, 0xCFFFC040u, 0xFFC00000u,
                     cVector(0.0f, 0.0f, -0.5f));
        }
        if (levelClock > 10.0f) {
            cGameInterface* hud = Hud();
            if (hintArrowId != "HINT_ARROW_FILLORDER" && hud) {
                hud->SetHintText(3, "HINT_BOX_FAILEDORDER");
            }
            PlaySound("sfx/event_fail", 1.0f, 1.0f);
        }
        CompleteTutorialStep("HINT_ARROW_FILLORDER");
    } else if (world) {
        // Filled: at least one jar at its place, and every jar at its place full.
        int standing = 0;
        bool allFull = true;
        for (int i = 0; i < 3; ++i) {
            ceJar* jar = world->GetJar(i);
            if (jar && jar->state == ceJar::STATE_STANDING) {
                ++standing;
                allFull = allFull && jar->fillLevel == ceJar::SLOTS;
            }
        }
        // allFull is still true when no jar stands at its place, so without the count an order
        // would be paid while its jars are only called.
        if (standing > 0 && allFull) {
            // Bonuses come from scripts at any size: the sum stays a 32-bit amount.
            const int64_t sum = static_cast<int64_t>(orderBonus) + GetTimeBonus();
            const int reward =
                static_cast<int>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
            // Once the level clock has run out, a filled order still ends with its sound and bonus
            // spots but adds no money or statistics.
            if (levelClock > 0.0f) {
                SetProp("LevelMoney", Prop("LevelMoney") + static_cast<float>(reward));
                AddTrophyMoney(static_cast<float>(reward));
                SetProp("Stat_CompletedOrders", Prop("Stat_CompletedOrders") + 1.0f);
                SetProp("Stat_OrderMoney", Prop("Stat_OrderMoney") + static_cast<float>(reward));
            }
            PlaySound("sfx/event_completed", 1.0f, 1.0f);
            if (levelClock > 0.0f && meter) {
                ShowText(true, 2, 6.0f, 1.0f, p + cVector(-12.0f, 0.0f, 0.0f),
                         LangText("SCORE_ORDERCOMPLETED") + "\n#Ca#ca$#C0#c0" + cString(reward, 1), 2.5f,
                         0xCFFFC080u, 0xFFFFFF40u, cVector(0.0f, 0.0f, -1.0f));
            }
            // Must come after GetTimeBonus, which would return 0 from here on.
            orderTimeOut = 0.0f;
            OrderBonusSpots();
        }
    }

    // Both outcomes end here. A time-out usually overshoots to a value such as -0.01, which
    // UpdateOrders would take for a running order.
    if (orderTimeOut <= 0.0f) {
        orderTimeOut = orderTimeOutMax = 0.0f;
        for (int i = 0; i < 3 && world; ++i) {
            ceJar* jar = world->GetJar(i);
            if (jar && jar->state == ceJar::STATE_STANDING) {
                jar->Dismiss();
            }
        }
    }
}
