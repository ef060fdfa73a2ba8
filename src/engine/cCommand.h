// cCommand: one parsed line of the script language: a command name and its arguments, tagged with
// the module type it belongs to and a numeric id. Also serves as a registered template, a named
// constant (the id holds the value) and the body of a job. Parse holds the language's tokenizer.
#pragma once

#include "base/cArray.h"
#include "base/cSearchable.h"
#include "base/cString.h"

class cArgument;

class cCommand : public cSearchable {
public:
    cCommand();
    ~cCommand() override;  // deletes the arguments, the kept ones too

    void Parse(bool isSystem, const cString& moduleType, int id, const cString& line);
    // Reads only the name and the arguments of line; the flag, the type and the id stay as they are.
    void ParseTokens(const cString& line);
    bool IsValid() const;  // the name is not "<NULL>": the line had a token
    // Leaves no argument. The argument objects are kept for the next parse, so that a command
    // parsed line after line reuses them and their text buffers.
    void ClearArguments();
    void BindDefaults(const cCommand* templ);

    int GetId() const { return id; }
    void SetId(int value) { id = value; }
    bool IsSystem() const { return isSystem; }
    const cString& GetModuleType() const { return moduleType; }
    // The first token of the line; the searchable name is the registry key "<TYPE>/<name>".
    const cString& GetCommandName() const { return commandName; }
    int GetArgumentCount() const { return arguments.GetCount(); }
    // The arguments the line itself gave, before a template's defaults were bound.
    int GetGivenArgumentCount() const { return givenArguments; }
    cArgument* GetArgument(int index) const { return arguments[index]; }

private:
    // The first stored token becomes the name, every later one an argument.
    void StoreToken(const char* text, int length, bool first);
    // Appends an argument of text, in a kept argument object when there is one.
    void AddArgument(const char* text, int length);
    // A kept argument object for a text of length, one whose text has that length when there is
    // one; null when a new one is to be made.
    cArgument* TakeSpare(int length);
    // Whether text is the name or the text of an argument, shown or kept.
    bool HoldsText(const cString& text) const;

    bool isSystem;                 // found among the "SYSTEM" commands
    int id;                        // command id, constant value or job kind
    int givenArguments;            // arguments read from the line by the last parse
    cString moduleType;            // "SYSTEM", "Job" or a module's type
    cString commandName;           // "<NULL>" when the line has no token
    cArray<cArgument*> arguments;  // owned
    cArray<cArgument*> spare;      // owned; cleared arguments kept for reuse
};
