// ceItem: the upkeep of each class's parts (the compost bags, the seed packets, the water, the
// meter's dial) and the bees a hive creates at the level's start.
#include "entities/ceItem.h"

#include "base/Color.h"
#include "base/MathUtil.h"
#include "entities/GameLinks.h"
#include "entities/ceBug.h"
#include "scene/cAnimatedObject.h"

// Keeps an item's visible parts in step with its counts and timers, and spawns the occupants of
// owned hives and containers. The bag and packet updates turn stock and free counts into what is
// shown, the water update places two emitters at nodes of the model, and the meter eases a dial
// toward an order's elapsed time. These recompute their result on every call and may be repeated,
// while CreateAtLevelStart sets beesCreated after one full pass and then does nothing more. The
// level handed to the methods here must not be null.
void ceItem::UpdateBags() {
    const int32_t free = compostBags[0] ? CountFreeCompost() : 0;
    for (int n = 0; n < COMPOST_BAGS; ++n) {
        cAnimatedObject* bag = compostBags[n];
        if (!bag) {
            continue;
        }
        // With a stock of 5 and 3 free, bags 0 to 2 turn WHITE, bags 3 and 4 turn PROMISED, and
        // the rest fade out.
        if (compostStock > n) {
            bag->SetBusy(false);
            bag->FadeToColor(free > n ? WHITE : PROMISED, FADE);
        } else {
            bag->FadeToColor(CLEAR_WHITE, FADE);
        }
    }
}

void ceItem::UpdatePackets() {
    if (!seedPackets[0]) {
        return;
    }
    const int32_t s = seeds;
    const int32_t f = CountFreeSeeds();
    // Packets 0 to 4 show the total and the later ones the free seeds. Counts below five match one
    // packet exactly; from five on, packet 9 stays lit while 10 to 13 add 6 to 9. With 7 seeds and
    // 6 free, packets 4, 9 and 10 are shown; a count of zero matches none.
    for (int i = 0; i < SEED_PACKETS; ++i) {
        bool shown;
        if (i < 4) {
            shown = s == i + 1;
        } else if (i == 4) {
            shown = s >= 5;
        } else if (i < 9) {
            shown = f == i - 4;
        } else if (i == 9) {
            shown = f >= 5;
        } else if (i < 14) {
            shown = f == i - 4;
        } else {
            shown = f >= 10;
        }
        if (seedPackets[i]) {
            seedPackets[i]->SetBusy(!shown);
        }
    }
}

void ceItem::UpdateWater(float modelDt) {
    // The emitters follow the world's "ps_spark" as it is now: a script may have despawned it.
    waterFlowEmitter.ClearSystems();
    waterStreamEmitter.ClearSystems();
    if (cParticleSystem* spark = CurrentWorld()->FindParticleSystem("ps_spark")) {
        waterFlowEmitter.AddSystem(spark);
        waterStreamEmitter.AddSystem(spark);
    }
    if (model->IsAnimationPlaying()) {
        const cString name = GetName();
        cBody* flow = dynamic_cast<cBody*>(model->FindInTree("water_flow"));
        if (!flow) {
            flow = dynamic_cast<cBody*>(model->FindInTree("flow_water"));
        }
        if (flow) {
            const float v = name == "faucet_w4" ? 5.0f : name == "faucet_w1" ? 0.7f : 0.0f;
            waterFlowEmitter.SetRate(100.0f);
            waterFlowEmitter.SetSource(WorldPositionOf(flow), 0.0f);
            waterFlowEmitter.SetVelocity(cVector(v, 0.0f, 0.0f), 1.5f, cpeSimplePointEmitter::SPREAD_BALL);
        } else {
            waterFlowEmitter.SetRate(0.0f);
        }
        if (cBody* stream = dynamic_cast<cBody*>(model->FindInTree("water_stream"))) {
            waterStreamEmitter.SetRate(60.0f);
            waterStreamEmitter.SetSource(WorldPositionOf(stream), 0.0f);
            // For other faucets the stream emitter keeps the velocity it already had.
            if (name == "faucet_w4") {
                waterStreamEmitter.SetVelocity(cVector(8.0f, 0.0f, 0.5f), 0.5f,
                                               cpeSimplePointEmitter::SPREAD_BALL);
            }
        } else {
            waterStreamEmitter.SetRate(0.0f);
        }
    } else {
        waterFlowEmitter.SetRate(0.0f);
        waterStreamEmitter.SetRate(0.0f);
    }
    waterFlowEmitter.Update(modelDt);
    waterStreamEmitter.Update(modelDt);
}

// A maximum of 0 leaves faces, clockTime and finger as they are.
void ceItem::UpdateMeter(cLevel* level, float modelDt) {
    if (!meterFinger) {
        return;
    }
    const float t = level->GetOrderTimeOutMax();
    const float left = level->GetOrderTimeOut();
    if (t != 0.0f) {
        float k;
        int face;
        if (t >= 190.0f) {
            face = 2;
            k = 4.0f;
        } else if (t < 100.0f) {
            face = 0;
            k = 1.8f;
        } else {
            face = 1;
            k = 2.8f;
        }
        for (int i = 0; i < METER_FACES; ++i) {
            if (meterFaces[i]) {
                meterFaces[i]->FadeToColor(i == face ? WHITE : CLEAR_WHITE, FADE);
            }
        }
        // The dial starts 5 after the order does and reaches its end with 3 left. For t = 100 and
        // left = 50, span is 92 and d is 45, so the finger heads for 45 / 92 * 2.8, about 1.37.
        const float span = t - 8.0f;
        float d = t - left - 5.0f;
        if (d < 0.0f) {
            d = 0.0f;
        }
        if (d > span) {
            d = span;
            // Without this test the bell would ring on every update of the last stretch.
            if (!model->IsAnimationPlaying()) {
                model->PlayAnimation(0);
                Sound("sfx/event_bell", 1.0f, 1.0f);
            }
        }
        // Closes the fraction modelDt of the gap, so the finger glides back when a new order drops
        // d to 0.
        clockTime += (d - clockTime) * modelDt;
        // A dial without a span (an order of no wait) shows its end.
        meterFinger->SetAnimationTime(0, span > 0.0f ? clockTime / span * k : k);
    }
    meterFinger->InvalidateSkins();
}

void ceItem::CreateAtLevelStart(cLevel* level) {
    cGame* game = cGame::GetGame();
    cGameWorld* world = CurrentWorld();
    // Returning here leaves beesCreated unset, so a call made too early can be repeated.
    if (beesCreated || !level->IsSkipLocked() || !game || game->GetCurrentState() == cGame::STATE_LOADING ||
        !world) {
        return;
    }
    if (kind == KIND_HIVE && Profile() && GetState() == STATE_OWNED && !CheckSuperseded() && refNode) {
        const cVector r = RefPosition();
        // The loop includes last: ItemLevel 2 gives three bees, while SIEGE_LEVEL always asks for
        // one.
        const int last = level->GetName() == SIEGE_LEVEL ? 0 : TruncateToInt(GetProperty("ItemLevel"));
        for (int i = 0; i <= last; ++i) {
            ceBug* bee = world->SpawnPest("bee", "bee", 0, "");
            if (!bee) {
                continue;
            }
            const float r1 = random.Float(1.0f);
            const float r2 = random.Float(1.0f);
            bee->SetPosition(r + cVector(80.0f * r2 - 40.0f, 30.0f * r1 - 60.0f, -60.0f));
            cVector base;
            bool hasBase = true;
            // The first three bees get separate places around the hive: x is 0 for bee 0, 8 to 10
            // for bee 1 and -10 to -8 for bee 2. Further bees keep the base they were spawned
            // with.
            if (i == 0 || i == 1) {
                base.z = random.FloatRange(-8.0f, 5.0f) - 8.0f;
                base.y = random.FloatRange(0.0f, 4.0f) + 10.0f;
                base.x = i == 1 ? random.FloatRange(0.0f, 2.0f) + 8.0f : 0.0f;
            } else if (i == 2) {
                base.z = random.FloatRange(-10.0f, 0.0f) - 8.0f;
                base.y = random.FloatRange(0.0f, 4.0f) + 10.0f;
                base.x = random.FloatRange(-2.0f, 0.0f) - 8.0f;
            } else {
                hasBase = false;
            }
            if (hasBase && bee->HasProperty("Save_BasePosition")) {
                const cVector at = r + base;
                bee->SetProperty("Save_BasePosition", 0, at.x);
                bee->SetProperty("Save_BasePosition", 1, at.y);
                bee->SetProperty("Save_BasePosition", 2, at.z);
            }
        }
    } else if (kind == KIND_CONTAINER && Profile() && GetState() == STATE_OWNED) {
        if (cBone* first = model->GetNode(0)) {
            // Each body under the first node marks a bed, except those whose name starts with
            // "ref".
            for (int i = 0; i < first->GetChildCount(); ++i) {
                cBody* slot = dynamic_cast<cBody*>(first->GetChild(i));
                if (!slot || slot->GetName().Left(3) == "ref") {
                    continue;
                }
                if (cBody* bed = world->SpawnEntity("flower", "FLOWER")) {
                    bed->SetPosition(WorldPositionOf(slot));
                }
            }
        }
    }
    // Set even when neither branch applied, so an item that becomes owned later gets nothing from
    // this method.
    beesCreated = true;
}
