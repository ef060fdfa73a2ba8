// cMenuInterface, the player pages: choosing a player (a button each, with its delete button and
// question), creating one (name entry and its rules), and the welcome on the bottom bar.
#include "base/Color.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"

using namespace menu;

namespace {

// Both colours are opaque ARGB. ChooseProfile's page repaints with them: EnterProfilePage gives
// this pair to each profile button except the current player's, which is white in both states.
constexpr uint32_t PLAYER_COLOR = 0xFFFFFF00u;  // a profile button's label, and its colour under the pointer
constexpr uint32_t PLAYER_HOVER = 0xFF00CF00u;
constexpr uint32_t CURRENT_PLAYER_TINT = 0xFFC0C0C0u;  // brighter than a resting button's half
// The ASCII code. Backspace reaches HandleNameEntry as a character, whereas the delete key comes
// as its scan code negated.
constexpr int CHAR_BACKSPACE = 8;

}  // namespace

// Builds both pages once. The panels are placed at W + 200, past the right edge of a menu W wide,
// so neither page is in sight until it is moved in. The profile buttons are not made here but by
// RebuildProfileButtons, since their number changes.
void cMenuInterface::BuildProfilePages() {
    const float W = width;
    choosePanel = MakeImage(this, "gui/menu/menu_profile_panel", W + 200.0f, 250.0f);
    choosePanel->SetColor(0xC0FFFFFFu);
    choosePanel->SetBusy(true);
    chooseTitle = MakePageTitle(choosePanel, Text("GUI_CHOOSEPLAYER"), 80.0f, 800.0f, 120.0f);
    chooseBack = MakeButton(choosePanel, Text("GUI_BACK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                            "gui/menu/menu_profilecreate_button", 272.0f, 692.0f);
    chooseBack->SetTextOffset(0.0f, -4.0f, 0.0f);

    createPanel = MakeImage(this, "gui/menu/menu_profilecreate_panel", W + 200.0f, 250.0f);
    createPanel->SetBusy(true);
    namePrompt = MakePageTitle(createPanel, Text("GUI_ENTERNAME"), 96.0f, 800.0f, 72.0f);
    // Starts empty: the text to show is what HandleNameEntry collects in typedName.
    nameField = MakeLabel(createPanel, cString(), BODY_FONT, 0.0f, 192.0f, 800.0f, 72.0f);
    nameField->SetStyle(cText::ALIGN_CENTER, WHITE, 48.0f, 48.0f, 0.0f, 0xFFCFCF00u, 0.0f);
    createOk = MakeButton(createPanel, Text("GUI_OK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                          "gui/menu/menu_profilecreate_button", 168.0f, 256.0f);
    createOk->SetTextOffset(0.0f, -4.0f, 0.0f);
    createBack = MakeButton(createPanel, Text("GUI_BACK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                            "gui/menu/menu_profilecreate_button", 392.0f, 256.0f);
    createBack->SetTextOffset(0.0f, -4.0f, 0.0f);
    // Made after the create panel, so that the warning draws over it.
    nameWarning = MakeLabel(this, Text("GUI_EXISTS"), BODY_FONT, W - 660.0f, 700.0f, 500.0f, 128.0f);
    // Both colours have zero alpha, so the warning starts clear; JudgeName later fades it to the
    // opaque pair and back to this one.
    nameWarning->SetStyle(cText::ALIGN_LEFT, 0x00FF8040u, 64.0f, 72.0f, -0.02f, 0x00FF0000u, 0.0f);
    nameWarning->SetVisible(false);
    nameWarning->SetOutline();
}

// ---- profile buttons ------------------------------------------------------------------------------

void cMenuInterface::AddProfileButton(cProfile* profile) {
    const int i = profileCount;
    if (i >= MAX_PROFILES || profileButtons[i]) {
        // Eight buttons are all the page holds: a further profile keeps its file but gets no button.
        if (profile) {
            Log("Profile '" + profile->GetFileName() + "' has no button: the menus hold " +
                    Number(MAX_PROFILES) + ".",
                LOG_MISSING);
        }
        return;
    }
    cButton* button;
    if (profile && profile->IsUnreadable()) {
        // Its file is kept as it is: the button says so and cannot be chosen or deleted.
        profileFiles[i] = profile->GetFileName();
        button = MakeButton(choosePanel, Text("GUI_UNREADABLE"), 40.0f, PLAYER_COLOR, PLAYER_HOVER, -0.05f,
                            "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
        button->SetEnabled(false);
    } else if (profile) {
        profileFiles[i] = profile->GetFileName();
        button = MakeButton(choosePanel, profile->GetStringProperty("PlayerName"), 40.0f, PLAYER_COLOR,
                            PLAYER_HOVER, -0.05f, "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
    } else {
        button = MakeButton(choosePanel, Text("GUI_NEWPLAYER"), 40.0f, WHITE, 0xFFCFCF00u, 0.0f,
                            "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
    }
    button->SetTextOffset(-2.0f, -6.0f, 0.0f);
    profileButtons[i] = button;
    // The delete button is a child of the profile button, so its place is relative to that button
    // and it goes when the button is deleted. An unreadable profile and the "new player" button
    // have none, and their entry in deleteButtons stays null.
    if (profile && !profile->IsUnreadable()) {
        cButton* del = MakeButton(button, cString(" "), 40.0f, WHITE, WHITE, -0.05f,
                                  "gui/menu/menu_delete_button", 412.0f, 6.0f);
        del->SetImageStyle(1);
        deleteButtons[i] = del;
    }
    // An unreadable profile counts too, so that the indexes of profileButtons and profileFiles
    // stay in step below profileCount.
    if (profile) {
        ++profileCount;
    }
}

// Empties all places and not just the first profileCount, because the uncounted "new player"
// button lies behind them.
void cMenuInterface::ClearProfileButtons() {
    // Has to come before the loop, while the widgets under the panel still exist.
    if (gInterface) {
        gInterface->ForgetWidget(choosePanel);
    }
    for (int i = 0; i < MAX_PROFILES; ++i) {
        if (profileButtons[i]) {
            choosePanel->RemoveChild(profileButtons[i]);
            delete profileButtons[i];  // its delete button with it
            profileButtons[i] = nullptr;
        }
        // The button itself was deleted with its parent; this pointer would otherwise be left
        // dangling.
        deleteButtons[i] = nullptr;
        profileFiles[i] = cString();
    }
    profileCount = 0;
}

// Makes the buttons anew from the game's list, so it has to follow each change of that list. The
// new buttons have their resting colours; the current player's look is given by EnterProfilePage.
void cMenuInterface::RebuildProfileButtons() {
    ClearProfileButtons();
    cGame* game = Game();
    if (!game) {
        AddProfileButton(nullptr);
        return;
    }
    cSearchableArray& profiles = game->GetProfiles();
    for (int i = 0; i < profiles.GetCount(); ++i) {
        AddProfileButton(static_cast<cProfile*>(profiles[i]));
    }
    // With eight profiles no place is left, and the "new player" button is left out. With three it
    // takes index 3.
    if (profiles.GetCount() < MAX_PROFILES) {
        AddProfileButton(nullptr);
    }
}

// Reads the current profile, so it is called after that has changed, as in ChooseProfile and
// DeleteAskedProfile.
void cMenuInterface::UpdateWelcome() {
    cProfile* profile = CurrentProfile();
    if (!profile) {
        welcomeShadow->SetText(Text("GUI_WELCOME"));
        welcomeText->SetText(Text("GUI_WELCOME"));
        return;
    }
    const cString name = profile->GetStringProperty("PlayerName");
    // The shadow gets the same words without the colour codes, so its letters match those of the
    // text above while keeping their own colour.
    welcomeShadow->SetText(Text("GUI_WELCOMEX") + " " + name + "!");
    welcomeText->SetText(Text("GUI_WELCOMEX") + " #o4#O4" + name + "#o0#O0!");
}

// The order counts: the profile is set first, because saving the configuration and the welcome
// both depend on who is current. A running level is reset so that it does not go on under another
// player.
void cMenuInterface::ChooseProfile(const cString& file) {
    cGame* game = Game();
    if (!game) {
        return;
    }
    game->SetProfile(file);
    game->SaveConfig();  // the last player is remembered
    UpdateWelcome();
    if (cLevel* level = RunningLevel()) {
        level->Reset();
    }
    SetState(STATE_ENTER_MAIN);
}

// Expects a name that JudgeName has accepted: HandleCreateClick comes here only while OK is
// enabled, and nothing is tested again.
void cMenuInterface::CreateProfile() {
    cGame* game = Game();
    if (!game) {
        return;
    }
    cSearchableArray& profiles = game->GetProfiles();
    int n = 0;
    for (int i = 0; i < profiles.GetCount(); ++i) {
        if (static_cast<cProfile*>(profiles[i])->GetFileName() == "profile" + Number(n)) {
            ++n;
        }
    }
    cProfile* profile = NEW cProfile();
    profile->SetStringProperty("PlayerName", typedName);
    profile->Load("profile" + Number(n));
    profiles.Add(profile);
    // The profile must be in the list by now, or it would get no button. Choosing it then also
    // saves the configuration and leaves the page.
    RebuildProfileButtons();
    ChooseProfile(profile->GetFileName());
}

// Carries out the deletion that HandleChooseClick noted in deleteFile. With no file noted it does
// nothing.
void cMenuInterface::DeleteAskedProfile() {
    cGame* game = Game();
    if (!game || deleteFile.GetLength() == 0) {
        return;
    }
    // The name is copied and the request cleared at once, so a second call cannot delete again.
    const cString file = deleteFile;
    deleteFile = cString();
    const cString path = cOrbel::ProfilePath(file);
    // A failure is logged and does not stop the rest: the profile still leaves the list and the
    // page.
    if (!plat::DeleteFile(path.GetText())) {
        Log("Cannot delete profile '" + path + "'.", LOG_MISSING);
    }
    cSearchableArray& profiles = game->GetProfiles();
    if (cSearchable* listed = profiles.Find(file)) {
        profiles.Remove(listed);
        delete listed;
    }
    // The deleted player stops being current, and the configuration stops naming the file.
    cProfile* current = CurrentProfile();
    // Relies on the current profile being an object apart from the listed one, which has been
    // deleted by now: its file name is still read here, and it is deleted on its own.
    if (current && current->GetFileName() == file) {
        // Cleared before the delete, so that CurrentProfile does not hand out a dead pointer to
        // the save and the welcome that follow.
        game->SetCurrentProfile(nullptr);
        delete current;
        game->SaveConfig();
        UpdateWelcome();
    }
    // Needed even if another player was deleted, since the places after the removed one move up.
    RebuildProfileButtons();
}

// A missing game, an unlisted file and an entry that is no cProfile all end in an empty string, as
// dynamic_cast turns null into null.
cString cMenuInterface::PlayerNameOf(const cString& file) const {
    cGame* game = Game();
    cSearchable* listed = game ? game->GetProfiles().Find(file) : nullptr;
    cProfile* profile = dynamic_cast<cProfile*>(listed);
    return profile ? profile->GetStringProperty("PlayerName") : cString();
}

// ---- name entry -----------------------------------------------------------------------------------

void cMenuInterface::HandleNameEntry(int code, int value) {
    (void)value;
    int length = typedName.GetLength();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(typedName.GetText());
    const bool erase = code == CHAR_BACKSPACE || code == -plat::SCAN_DELETE;
    if (erase) {
        if (length > 0) {
            // A long character goes as a whole; taking off one byte would leave a broken sequence
            // behind.
            const bool extended = length >= 3 && bytes[length - 3] == 0xFF;
            typedName.SetLength(length - (extended ? 3 : 1));
        }
    } else {
        int characters = 0;
        // Counts characters, not bytes, so that NAME_LIMIT is the same for every script: a
        // three-byte character counts once.
        for (int i = 0; i < length; ++i, ++characters) {
            if (bytes[i] == 0xFF && i + 2 < length) {
                i = i + 2;
            }
        }
        const int mapped = gInterpreter ? gInterpreter->MapChar(code) : 0;
        // A mapped value of 0 means there is nothing to add. The hash sign is refused because it
        // opens colour codes in texts, such as those UpdateWelcome puts around the name.
        if (characters < NAME_LIMIT && mapped != 0 && code != '"' && code != '#' && code != '\'') {
            // 255 itself takes the long form, as a single 0xFF byte would look like the start of
            // one.
            if (mapped < 255) {
                const char one[2] = {static_cast<char>(mapped), 0};
                typedName = typedName + one;
            } else {
                // For 300 the bytes are 0xFF, 0x80 + 2 and 0x80 + 44, that is FF 82 AC. The added
                // 0x80 keeps both from being zero, which would end the string early.
                const char three[4] = {static_cast<char>(0xFF),
                                       static_cast<char>(0x80 + ((mapped / 128) & 0x7F)),
                                       static_cast<char>(0x80 + (mapped % 128)), 0};
                typedName = typedName + three;
            }
        }
    }
    JudgeName();
}

// Decides whether OK can be pressed and which warning shows. It starts a fade to clear and
// replaces it if there is something to warn of, so a corrected name makes the warning fade away.
void cMenuInterface::JudgeName() {
    nameWarning->FadeColors(0x00FF8040u, 0x00FF0000u, 0.5f);
    // Stays true for an empty name: OK is then disabled, but no warning shows, as nothing has been
    // typed.
    bool blanksOnly = true;
    for (int i = 0; i < typedName.GetLength(); ++i) {
        blanksOnly = blanksOnly && typedName.GetText()[i] == ' ';
    }
    bool taken = false;
    // Stops at profileCount, so the label of the "new player" button is not taken for a player's
    // name. The comparison is with the labels, and exact.
    for (int i = 0; i < profileCount; ++i) {
        taken = taken || (profileButtons[i] && profileButtons[i]->GetText() == typedName);
    }
    const bool valid = !blanksOnly && !taken;
    if (taken || (blanksOnly && typedName.GetLength() > 0)) {
        nameWarning->SetText(Text(taken ? "GUI_EXISTS" : "GUI_BLANKWARNING"));
        nameWarning->SetVisible(true);
        // Fully shown, its foot orange-red: the red at part opacity read under 4.5:1 on any
        // ground, outlined or not.
        nameWarning->FadeColors(0xFFFF8040u, 0xFFFF4020u, 0.5f);
    }
    createOk->SetEnabled(valid);
}

// Serves two states: STATE_CHOOSE, and any other value as the create page.
void cMenuInterface::EnterProfilePage(int s) {
    HideMissionButtons();
    if (s == STATE_CHOOSE) {
        cGame* game = Game();
        for (int i = 0; i < MAX_PROFILES; ++i) {
            if (profileButtons[i]) {
                // A profile whose file cannot be read keeps its button disabled.
                const auto* profile = game && i < profileCount
                                          ? static_cast<cProfile*>(game->GetProfiles().Find(profileFiles[i]))
                                          : nullptr;
                profileButtons[i]->SetEnabled(!profile || !profile->IsUnreadable());
            }
        }
        chooseTitle->SetText(Text("GUI_CHOOSEPLAYER"));
        // The current player's button stands out lit brighter, its name in white; the others' names
        // are yellow.
        const cProfile* current = CurrentProfile();
        for (int i = 0; i < profileCount; ++i) {
            // Set for each profile on every entry, so the mark moves along when the current player
            // has changed.
            const bool isCurrent = current && profileFiles[i] == current->GetFileName();
            profileButtons[i]->SetColors(isCurrent ? WHITE : PLAYER_COLOR, isCurrent ? WHITE : PLAYER_HOVER);
            profileButtons[i]->SetFixedTint(isCurrent ? CURRENT_PLAYER_TINT : 0u);
        }
        // Back leads to the main menu of the current player; without one a player must be chosen.
        chooseBack->SetEnabled(CurrentProfile() != nullptr);
        missionFadeSpeed = -3.0f;
        Catch();
    } else {
        typedName = cString();
        // The name starts empty, which is not valid; JudgeName enables OK after the first good
        // key.
        createOk->SetEnabled(false);
        // Without any profile there is nobody to go back and choose, so a player has to be created
        // first.
        createBack->SetEnabled(profileCount != 0);
        missionFadeSpeed = -3.0f;
        Catch();
    }
    View(1);
}

// ---- events ---------------------------------------------------------------------------------------

void cMenuInterface::HandleChooseClick(cInterfaceObject* sender) {
    if (sender == chooseBack) {
        SetState(STATE_MAIN);
        return;
    }
    for (int i = 0; i < MAX_PROFILES; ++i) {
        if (!profileButtons[i]) {
            continue;
        }
        if (i == profileCount && sender == profileButtons[i]) {
            SetState(STATE_CREATE);
        } else if (i < profileCount && sender == profileButtons[i]) {
            if (profileButtons[i]->IsEnabled()) {
                ChooseProfile(profileFiles[i]);
            }
        } else if (i < profileCount && sender == deleteButtons[i]) {
            // Nothing is deleted yet: the file is noted for the question, and DeleteAskedProfile
            // acts on it.
            deleteFile = profileFiles[i];
            SetState(STATE_DELETE_CONFIRM);
        } else {
            continue;
        }
        return;
    }
}

void cMenuInterface::HandleCreateClick(cInterfaceObject* sender) {
    if (sender == createBack) {
        SetState(STATE_CHOOSE);
    } else if (sender == createOk && createOk->IsEnabled()) {
        CreateProfile();
    }
}
