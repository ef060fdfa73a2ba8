// cTextData: one entry of the language table: a text id and the text shown to the player.
#pragma once

#include "base/cSearchable.h"
#include "base/cString.h"

class cTextData : public cSearchable {
public:
    cTextData() {}
    cTextData(const cString& id, const cString& text);

    const cString& GetText() const { return text; }

private:
    cString text;
};
