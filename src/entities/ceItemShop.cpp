// ceItem: the shop: the price and upgrade signs, buying and upgrading, the fades of a hidden or
// locked item and what may be picked.
#include "entities/ceItem.h"

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "entities/GameLinks.h"
#include "entities/ceMouseDetectorSphere.h"
#include "scene/cAnimatedObject.h"

namespace {

constexpr float QUICK_FADE = 0.1f;  // seconds of a hover fade
constexpr uint32_t GONE = 0x0E0E0E0Eu;

}  // namespace

bool ceItem::IsShopMode() const {
    cGameWorld* world = CurrentWorld();
    return world && world->GetGameInterface() &&
           world->GetGameInterface()->GetMode() == cGameInterface::MODE_SHOP;
}

bool ceItem::IsPlayMode() const {
    cGameWorld* world = CurrentWorld();
    return world && world->GetGameInterface() &&
           world->GetGameInterface()->GetMode() == cGameInterface::MODE_PLAY;
}

// An item without a reference node yields a default vector, so callers that need a real place test
// refNode first, as UpdateShopDisplay does.
cVector ceItem::RefPosition() const {
    return refNode ? WorldPositionOf(refNode) : cVector();
}

// Smaller z is higher here. With the reference at z 0 and offsets of -20 and -10, a lowered sign
// aims for -30 and a raised one for -130, beyond the -60 at which UpdatePickability hides it.
cVector ceItem::SignPlace(bool raised) {
    return RefPosition() +
           cVector(0.0f, 0.0f,
                   GetProperty("RefOffset") + GetProperty("CoinOffset") + (raised ? RAISED : 0.0f));
}

// Moves the sign by the fraction modelDt of the distance left, so it slows as it nears its place:
// 100 units away with a step of 0.02, it moves 2 units, then 1.96. A step above 1 would overshoot.
void ceItem::DriftSign(cAnimatedObject* sign, const cVector& place, float modelDt) {
    if (sign) {
        const cVector p = sign->GetPosition();
        sign->SetPosition(p + (place - p) * modelDt);
    }
}

// The comparisons rely on the order of the ItemState values: an owned item also counts as
// unlocked, while a replaced one is neither. Without a profile, an item that is not locked and
// costs nothing counts as owned.
void ceItem::ComputeFlags() {
    if (Profile()) {
        const int state = GetState();
        owned = state >= STATE_OWNED;
        unlocked = state >= STATE_OFFERED;
    } else {
        owned = GetProperty("Locked") == 0.0f && GetProperty("Price") == 0.0f;
        unlocked = GetProperty("Locked") == 0.0f;
    }
}

void ceItem::SpinSigns(float modelDt) {
    if (coinSign) {
        // Half a turn per second; the arrow below turns the other way.
        cMatrix m = coinSign->GetLocalMatrix();
        m.RotateY(modelDt * PI);
        coinSign->SetLocalMatrix(m);
    }
    if (arrowSign) {
        cMatrix m = arrowSign->GetLocalMatrix();
        m.RotateY(-modelDt * PI);
        arrowSign->SetLocalMatrix(m);
    }
}

// Reading a click also clears it, so one click serves only the first branch that asks for it, and
// the order of the branches matters.
void ceItem::HandleClicks(cLevel* level) {
    if (!detector) {
        return;
    }
    if (level->IsSkipLocked()) {
        // The kind is tested before the click, so for other kinds the click stays unread for the
        // branches below.
        if (kind == KIND_SEED && detector->TestAndClearClicked()) {
            Sound("sfx/gui_click", 0.8f, 1.0f);
            const int species = TruncateToInt(GetProperty("ItemLevel"));
            if (cGameWorld* world = CurrentWorld()) {
                world->SelectSeed(species);
            }
            if (species == 1) {
                CompleteStep(level, "HINT_ARROW_PICKSEED");
            }
            PlayUseEffect();
        } else if (kind == KIND_HIVE && detector->TestAndClearClicked()) {
            PlayUseEffect();
        }
    }
    if (!owned) {
        Buy(level, detector->TestAndClearClicked());
    }
    // A purchase just made has set owned, so the item is already handled as an owned one in this
    // same frame.
    if (owned && IsUpgradeAvailable()) {
        Upgrade(level, detector->TestAndClearClicked());
    } else if (owned) {
        Work(level, detector->TestAndClearClicked());
    }
}

// An offered item with price 0 is bought without a click and in any mode. A priced one needs a
// click in shop mode while the item is not busy. A price equal to the money is enough: 50 of 50
// leaves 0.
void ceItem::Buy(cLevel* level, bool clicked) {
    const float price = GetProperty("Price");
    const bool free = price == 0.0f && GetState() == STATE_OFFERED;
    const bool attempt = free || (clicked && IsShopMode() && !IsBusy());
    if (!attempt || price > Money()) {
        return;
    }
    // The state is stored before Build, because building applies the profile's state to the item.
    // The price was read earlier, as Build runs the item script again.
    SetState(scriptName, STATE_OWNED);
    owned = true;
    built = false;
    Build(scriptName);
    SetMoney(Money() - price);
    PlayUseEffect();
    CompleteStep(level, "GUI_CLICKTOBUY");
    if (price != 0.0f) {
        Sound("sfx/gui_buy", 1.0f, 2.0f);
    }
}

// Looks up the item named by "Upgrade" and hands ownership over to it. As in Buy, a free offered
// upgrade needs no click; if none can be bought, nothing changes.
void ceItem::Upgrade(cLevel* level, bool clicked) {
    const cString upgrade = GetStringProperty("Upgrade");
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    if (!items) {
        return;
    }
    for (int i = 0; i < items->GetCount(); ++i) {
        ceItem* next = dynamic_cast<ceItem*>((*items)[i]);
        if (!next || next == this || next->GetName() != upgrade) {
            continue;
        }
        const float price = next->GetProperty("Price");
        const bool attempt =
            (clicked && IsShopMode()) ||
            (price == 0.0f && GetProfileAccess()->GetItemState(next->GetScriptName()) == STATE_OFFERED);
        if (!attempt || price > Money()) {
            continue;
        }
        SetState(upgrade, STATE_OWNED);
        next->built = false;
        next->Build(next->GetName());
        next->PlayUseEffect();
        SetMoney(Money() - price);
        SetState(scriptName, STATE_REPLACED);
        built = false;
        Build(scriptName);
        CompleteStep(level, "GUI_CLICKTOUPGRADE");
        if (price != 0.0f) {
            Sound("sfx/gui_upgrade", 1.0f, 1.0f);
        }
        // Agrees with the replaced state just stored, without waiting for the next ComputeFlags.
        owned = false;
        return;
    }
}

// The item turns busy, and so unpickable, only after half a second, when the colour fade of the
// same length is done. With steps of 0.2 that is the third call, where 0.6 is cut back to 0.5.
void ceItem::FadeStep(float modelDt) {
    if (fadeTimer < 0.5f) {
        fadeTimer += modelDt;
    }
    if (fadeTimer >= 0.5f) {
        fadeTimer = 0.5f;
        SetBusy(true);
    }
}

// Either sign may be null, but the model must exist.
void ceItem::Hide(float modelDt) {
    DriftSign(coinSign, SignPlace(true), modelDt);
    DriftSign(arrowSign, SignPlace(true), modelDt);
    if (coinSign) {
        coinSign->FadeToColor(GONE, FADE);
    }
    if (arrowSign) {
        arrowSign->FadeToColor(GONE, FADE);
    }
    model->FadeToColor(GONE, FADE);
    FadeStep(modelDt);
}

// False when no other item has the upgrade's name or when its price equals the money.
bool ceItem::IsUpgradeTooDear(float money) {
    const cString upgrade = GetStringProperty("Upgrade");
    bool tooDear = false;
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            cModule* other = (*items)[i];
            tooDear = tooDear ||
                      (other != this && other->GetName() == upgrade && other->GetProperty("Price") > money);
        }
    }
    return tooDear;
}

void ceItem::ShowOwned(cLevel* level, bool shop, bool hovered, float money, float modelDt) {
    const bool upgradeAvailable = IsUpgradeAvailable();
    // The coin sign stays raised once the item is owned; the arrow comes down only in the shop
    // while an upgrade is available.
    DriftSign(coinSign, SignPlace(true), modelDt);
    DriftSign(arrowSign, SignPlace(!(upgradeAvailable && shop)), modelDt);
    if (upgradeAvailable && shop && IsUpgradeTooDear(money)) {
        model->FadeToColor(hovered ? 0xFFFF4040u : 0xFF800000u, hovered ? QUICK_FADE : FADE);
        if (arrowSign) {
            arrowSign->FadeToColor(hovered ? 0xFFFF4040u : 0x80402020u, hovered ? QUICK_FADE : FADE);
        }
    } else {
        const bool seedBox = kind == KIND_SEED && level->IsSkipLocked();
        // Free seeds are counted only for a seed box while the level's skip lock is on; other
        // items keep the plain look.
        const bool noSeeds = seedBox && CountFreeSeeds() == 0;
        if (hovered) {
            model->FadeToColor(noSeeds ? 0xFFFF4040u : WHITE, QUICK_FADE);
        } else if (seedBox) {
            model->FadeToColor(noSeeds ? 0xFF603030u : 0xFF808080u, FADE);
        } else {
            model->FadeToColor(0xFFC0C0C0u, FADE);
        }
        if (arrowSign) {
            arrowSign->FadeToColor(hovered ? WHITE : 0x80A0A0A0u, hovered ? QUICK_FADE : FADE);
        }
    }
    // Undoes FadeStep: the item can be picked again, and a later hide starts its half second anew.
    SetBusy(false);
    fadeTimer = 0.0f;
}

void ceItem::UpdateShopDisplay(cLevel* level, float modelDt) {
    if (!detector || !refNode) {
        return;
    }
    const bool shop = IsShopMode();
    const bool hovered = detector->IsHovered() && !level->IsMenuMode();
    // Called on every pass, since it can also mark an item as replaced in the profile and is more
    // than a query.
    const bool superseded = CheckSuperseded();
    const float money = Money();
    if (owned && !superseded) {
        ShowOwned(level, shop, hovered, money, modelDt);
        return;
    }
    const bool target = IsUpgradeTarget();
    if (shop) {
        if (unlocked && !superseded && !target) {
            DriftSign(coinSign, SignPlace(false), modelDt);
            const bool affordable = GetProperty("Price") <= money;
            model->FadeToColor(hovered ? (affordable ? WHITE : 0xFFFF4040u)
                                       : (affordable ? 0xC0808080u : 0xC0800000u),
                               hovered ? QUICK_FADE : FADE);
            if (coinSign) {
                coinSign->FadeToColor(hovered ? (affordable ? WHITE : 0xFFFF4040u)
                                              : (affordable ? 0x80A0A0A0u : 0x80402020u),
                                      hovered ? QUICK_FADE : FADE);
            }
            SetBusy(false);
            // Reset on each frame the item is for sale, so the countdown in FadeStep runs only
            // over unbroken hiding.
            fadeTimer = 0.0f;
        } else if (unlocked) {
            model->FadeToColor(GONE, FADE);
            FadeStep(modelDt);
            DriftSign(arrowSign, SignPlace(true), modelDt);
        } else {
            Hide(modelDt);
        }
        return;
    }
    if (unlocked && NumberOf(level, "ShowShopItems") != 0.0f) {
        // A superseded item or an upgrade target keeps its present colour, timer and busy flag
        // here, as neither this branch nor Hide touches it.
        if (!superseded && !target) {
            model->FadeToColor(0xC0808080u, FADE);
            fadeTimer = 0.0f;
            SetBusy(false);
        }
        return;
    }
    Hide(modelDt);
}

void ceItem::UpdatePickability() {
    if (detector) {
        // Follows the busy flag that the fades set and clear; a container is also unpickable in
        // play mode.
        detector->SetCanBeHit(!IsBusy() && !(kind == KIND_CONTAINER && IsPlayMode()));
    }
    for (cAnimatedObject* sign : {coinSign, arrowSign}) {
        if (!sign) {
            continue;
        }
        if (sign->GetPosition().z < SIGN_HIDDEN_Z) {
            // Set while hidden, so a sign that drifts back into view starts from this colour and
            // not from its last one.
            sign->SetColor(0x000E0E0Eu);
            sign->SetVisible(false);
        } else {
            sign->SetVisible(true);
        }
    }
}
