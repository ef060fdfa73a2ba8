// cTextData: one entry of the language table, named by its text id.
#include "engine/cTextData.h"

cTextData::cTextData(const cString& id, const cString& value) : text(value) {
    name = id;
}
