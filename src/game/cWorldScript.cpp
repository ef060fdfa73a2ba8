// cWorldScript: writing a world as its script, and running a world script that may name entities
// the world does not have.
#include "game/cWorldScript.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFS_File.h"
#include "engine/cInterpreter.h"
#include "engine/cMissingMemoScope.h"
#include "entities/EntityCast.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "game/cGameWorld.h"

namespace {

const char* const CRLF = "\r\n";

// Types the world or the game make for themselves, or that only live for a moment.
const char* const UNSAVED_TYPES[] = {"MOUSEDETECTORSPHERE", "TEXTHOLDER", "BODY", "PARTICLEHOLDER", "CAMERA"};

cString Writable(const cModule* module, const cString& text) {
    cString clean;
    if (cModule::StripUnwritable(text, clean)) {
        module->Log("Cannot write name '" + text + "' as it is. Quotes and line breaks left out.",
                    LOG_REFUSED);
    }
    return clean;
}

bool IsEnter(const cString& name) {
    return name == ">" || name == "enter";
}

bool IsExit(const cString& name) {
    return name == "<" || name == "exit";
}

// Whether the line may open or close a block. A line whose first token is a plain word (no quote
// before its end) has that word as its command name, and the tokenizer is not needed to see that it
// is none of the markers: most lines of a saved world are property lines.
bool MayBeMarker(const cString& line) {
    const char* c = line.GetText();
    while (*c == ' ' || *c == ',' || *c == '\t') {
        ++c;
    }
    const char* const start = c;
    for (; *c && *c != ' ' && *c != ',' && *c != '\t'; ++c) {
        if (*c == '"' || *c == '\'') {
            return true;
        }
    }
    const size_t length = static_cast<size_t>(c - start);
    if (length == 0) {
        return true;
    }
    for (const char* marker : {">", "enter", "<", "exit"}) {
        if (std::strlen(marker) == length && std::memcmp(marker, start, length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

cWorldScript::eKeep cWorldScript::Classify(const cGameWorld* world, cModule* entity) {
    if (entity == nullptr || !entity->IsSaveable()) {
        return KEEP_NOTHING;
    }
    const cModule* explosion = world->GetExplosionLight();
    const cModule* projectile = world->GetProjectileLight();
    if (entity == explosion || entity == projectile) {
        return KEEP_NOTHING;
    }
    const cBody* body = dynamic_cast<const cBody*>(entity);
    if (body && body->IsDead()) {
        return KEEP_NOTHING;
    }
    for (const char* type : UNSAVED_TYPES) {
        if (entity->GetType() == type) {
            return KEEP_NOTHING;
        }
    }
    if (entity->FindGroup(cString("Helpers")) != nullptr) {
        return KEEP_NOTHING;
    }
    if (IsType(entity, ceItem::TYPE) || IsType(entity, ceJar::TYPE)) {
        return KEEP_BLOCK;
    }
    return KEEP_ALL;
}

void cWorldScript::Write(cGameWorld* world, cString& out) {
    // Each line of the spawn list and each entity's block is written on its own and all are joined
    // once at the end: added line by line, the whole saved world would move at nearly every line.
    std::vector<cString> parts;
    cString head;
    world->WriteScript(head, cString(), false);
    head += CRLF;
    parts.push_back(std::move(head));
    const int count = world->GetChildCount();
    for (int i = 0; i < count; ++i) {
        cModule* entity = world->GetChild(i);
        if (Classify(world, entity) != KEEP_ALL) {
            continue;
        }
        cString line("SpawnEntity \"");
        line += Writable(entity, entity->GetName()).GetText();
        line += "\" \"";
        line += Writable(entity, entity->GetType()).GetText();
        line += "\"";
        line += CRLF;
        parts.push_back(std::move(line));
    }
    const cString tab("\t");
    for (int i = 0; i < count; ++i) {
        cModule* entity = world->GetChild(i);
        if (Classify(world, entity) == KEEP_NOTHING) {
            continue;
        }
        cString block("> \"");
        block += Writable(entity, entity->GetName()).GetText();
        block += "\"";
        block += CRLF;
        entity->WriteScript(block, tab, true);
        block += "\t<";
        block += CRLF;
        block += CRLF;
        parts.push_back(std::move(block));
    }
    out.Append(parts.data(), static_cast<int>(parts.size()));
}

void cWorldScript::Run(cGameWorld* world, cFS_File* file) {
    if (!gInterpreter || !file || !file->Exists()) {
        return;
    }
    cModule* before = gInterpreter->GetCurrentModule();
    gInterpreter->SetCurrentModule(world);
    const cMissingMemoScope memo;  // its entities ask for the same models again and again
    cCommand tokens;
    cString line;
    int skipDepth = 0;  // above 0: inside a block whose module was not found
    file->Seek(0);
    while (!file->IsEnd()) {
        const int start = file->GetPosition();
        file->ReadLine(line);
        if (file->GetPosition() <= start) {
            break;  // a reader that cannot advance would loop for ever
        }
        const bool marker = MayBeMarker(line);
        if (marker) {
            tokens.ParseTokens(line);
        }
        const cString name = marker && tokens.IsValid() ? tokens.GetCommandName() : cString();
        if (skipDepth > 0) {
            skipDepth += IsEnter(name) ? 1 : IsExit(name) ? -1 : 0;
            continue;
        }
        if (IsEnter(name)) {
            cModule* current = gInterpreter->GetCurrentModule();
            const cString child =
                tokens.GetArgumentCount() > 0 ? tokens.GetArgument(0)->GetText() : cString("null");
            if (current && !current->FindChild(child)) {
                gInterpreter->ExecuteLine(line);  // names the missing module
                skipDepth = 1;
                continue;
            }
        }
        if (gInterpreter->ExecuteLine(line)) {
            break;  // terminate
        }
    }
    gInterpreter->SetCurrentModule(before);
}
