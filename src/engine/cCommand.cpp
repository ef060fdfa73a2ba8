// cCommand: the script language's tokenizer and the binding of a line to its registered template.
#include "engine/cCommand.h"

#include <cstring>

#include "engine/cArgument.h"

namespace {

const char* const NULL_NAME = "<NULL>";

// Argument objects a command holds for reuse at most, shown and kept together.
constexpr int MAX_KEPT_ARGUMENTS = 32;

inline bool IsSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t';
}
inline bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

}  // namespace

cCommand::cCommand() : isSystem(false), id(0), givenArguments(0) {}

cCommand::~cCommand() {
    ClearArguments();
    for (int i = 0; i < spare.GetCount(); ++i) {
        delete spare[i];
    }
}

void cCommand::Parse(bool system, const cString& type, int commandId, const cString& line) {
    if (&line == &moduleType) {
        const cString copy(line);  // the type changes before the line is read
        Parse(system, type, commandId, copy);
        return;
    }
    isSystem = system;
    if (moduleType != type) {
        moduleType = type;
    }
    id = commandId;
    ParseTokens(line);
}

void cCommand::ParseTokens(const cString& line) {
    if (HoldsText(line)) {
        const cString copy(line);  // the name and the arguments change while the line is read
        ParseTokens(copy);
        return;
    }
    ClearArguments();

    // A token is one span of the line, less at most one opening quote inside it: after a quote
    // opens, the next quote closes the token and separators no longer end it.
    const char* text = line.GetText();
    const int length = line.GetLength();
    bool inQuote = false;
    bool stored = false;
    int tokenStart = -1;  // first character of the current token, -1 while there is none
    int quoteAt = -1;     // an opening quote inside the current token, -1 when none

    auto flush = [&](int end) {
        if (tokenStart >= 0) {
            const int tokenLength = end - tokenStart - (quoteAt >= 0 ? 1 : 0);
            if (tokenLength > 0) {
                if (quoteAt < 0) {
                    StoreToken(text + tokenStart, tokenLength, !stored);
                } else {
                    // Join the two parts around the quote in one buffer, then store once.
                    constexpr int STACK_SIZE = 256;
                    char stackBuffer[STACK_SIZE];
                    char* buffer = tokenLength <= STACK_SIZE
                                       ? stackBuffer
                                       : static_cast<char*>(MEM_ALLOC(static_cast<size_t>(tokenLength)));
                    const int head = quoteAt - tokenStart;
                    std::memcpy(buffer, text + tokenStart, static_cast<size_t>(head));
                    std::memcpy(buffer + head, text + quoteAt + 1, static_cast<size_t>(tokenLength - head));
                    StoreToken(buffer, tokenLength, !stored);
                    if (buffer != stackBuffer) {
                        MEM_FREE(buffer);
                    }
                }
                stored = true;
            }
        }
        tokenStart = -1;
        quoteAt = -1;
    };

    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (inQuote ? IsQuote(c) : IsSeparator(c)) {
            inQuote = false;
            flush(i);
        } else if (IsQuote(c)) {
            inQuote = true;
            if (tokenStart < 0) {
                tokenStart = i + 1;
            } else {
                quoteAt = i;
            }
        } else if (tokenStart < 0) {
            tokenStart = i;
        }
    }
    flush(length);
    givenArguments = arguments.GetCount();

    if (!stored) {
        commandName.Set(NULL_NAME, static_cast<int>(std::strlen(NULL_NAME)));
    }
}

void cCommand::StoreToken(const char* text, int length, bool first) {
    if (first) {
        commandName.Set(text, length);
    } else {
        AddArgument(text, length);
    }
}

void cCommand::AddArgument(const char* text, int length) {
    cArgument* argument = TakeSpare(length);
    if (argument) {
        argument->SetText(text, length);
    } else {
        argument = NEW cArgument(text, length);
    }
    arguments.Add(argument);
}

cArgument* cCommand::TakeSpare(int length) {
    const int count = spare.GetCount();
    int pick = -1;
    for (int i = count - 1; i >= 0; --i) {
        if (spare[i]->GetText().GetStoredLength() == length) {
            pick = i;
            break;
        }
    }
    if (pick < 0) {
        // No kept text of this length: a new argument while the command holds few, so that the
        // lengths of the lines that come again each find an argument that fits.
        if (count == 0 || arguments.GetCount() + count < MAX_KEPT_ARGUMENTS) {
            return nullptr;
        }
        pick = count - 1;
    }
    cArgument* argument = spare[pick];
    spare[pick] = spare[count - 1];
    spare.SetCount(count - 1);
    return argument;
}

bool cCommand::HoldsText(const cString& text) const {
    if (&text == &commandName) {
        return true;
    }
    for (int i = 0; i < arguments.GetCount(); ++i) {
        if (&text == &arguments[i]->GetText()) {
            return true;
        }
    }
    for (int i = 0; i < spare.GetCount(); ++i) {
        if (&text == &spare[i]->GetText()) {
            return true;
        }
    }
    return false;
}

bool cCommand::IsValid() const {
    return commandName != NULL_NAME;
}

void cCommand::ClearArguments() {
    for (int i = 0; i < arguments.GetCount(); ++i) {
        if (spare.GetCount() < MAX_KEPT_ARGUMENTS) {
            spare.Add(arguments[i]);
        } else {
            delete arguments[i];
        }
    }
    arguments.SetCount(0);
    givenArguments = 0;
}

void cCommand::BindDefaults(const cCommand* templ) {
    if (!templ) {
        return;
    }
    isSystem = templ->isSystem;
    id = templ->id;
    if (commandName != templ->commandName) {
        commandName = templ->commandName;
    }
    if (moduleType != templ->moduleType) {
        moduleType = templ->moduleType;
    }
    for (int i = arguments.GetCount(); i < templ->arguments.GetCount(); ++i) {
        const cString& text = templ->arguments[i]->GetText();
        cArgument* argument = TakeSpare(text.GetStoredLength());
        if (argument) {
            argument->SetText(text);
        } else {
            argument = NEW cArgument(text);
        }
        arguments.Add(argument);
    }
}
